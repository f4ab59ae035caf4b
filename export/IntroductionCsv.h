#pragma once

#include <QByteArray>
#include <QString>

// The introduction document's text: UTF-8 without a byte-order mark, CR LF line breaks,
// three header lines, then one line per mark of its КИ and seven empty fields.
namespace exporting::IntroductionCsv {

inline const QByteArray LineBreak = QByteArrayLiteral("\r\n");

// The first 31 characters of the mark code (IdentificationCode; a character beyond U+FFFF
// counts as one), its double quotes doubled, enclosed in double quotes when it holds one of
// " ' < > & or a comma.
QString identificationField(const QString &code);

// Lines 1 to 3, each ending in CR LF.
QByteArray headerLines(const QString &inn);

// One mark's line; the file's last line has no line break.
QByteArray dataLine(const QString &code, bool lastOfFile);
// The same line put at the end of `bytes`.
void appendDataLine(QByteArray &bytes, const QString &code, bool lastOfFile);

// "mark_<INN>.csv" and "mark_<INN>_<k>.csv".
QString singleFileName(const QString &inn);
QString splitFileName(const QString &inn, int k);

// Why an INN cannot name a file in the executable folder, or an empty text when it can.
QString unsafeInnReason(const QString &inn);

} // namespace exporting::IntroductionCsv
