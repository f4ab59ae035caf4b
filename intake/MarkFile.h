#pragma once

#include "common/TextCodec.h"

#include <QString>
#include <optional>

namespace intake {

// A mark file, one code per line, decoded by its byte-order mark (else UTF-8 when valid,
// else Windows-1251); nothing when the file cannot be read.
std::optional<common::TextFile> readMarkFile(const QString &path);

// Characters 4 to 16 of the code: the GTIN without its first digit.
QString barcodeOf(const QString &code);

// "Остатки. Обувь. " + kind of footwear + ". " + way of introduction.
QString modelText(const QString &kind, const QString &introduction);

} // namespace intake
