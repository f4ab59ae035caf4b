#pragma once

#include <QByteArray>

namespace workbook {

// An OLE2 compound file holding one stream "Workbook" with `workbookStream`.
// Empty on a failure of the container library.
QByteArray compoundFileWithWorkbook(const QByteArray &workbookStream);

} // namespace workbook
