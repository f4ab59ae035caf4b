#pragma once

#include <QByteArray>

namespace workbook {

class Worksheet;

// The "Workbook" stream of an Excel 97-2003 file (BIFF8) holding one sheet: the global
// records with the shared strings, then the sheet's records.
QByteArray biff8WorkbookStream(const Worksheet &sheet);

} // namespace workbook
