#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <utility>

// One non-empty cell as python3-xlrd reads it.
struct XlrdCell {
    int type = 0; // xlrd's ctype: 1 text, 2 number ...
    QString value;
    QString format; // number format string of the cell's XF
};
inline constexpr int XlrdText = 1;

struct XlrdSheet {
    QString name;
    int rows = 0;
    int columns = 0;
    QMap<std::pair<int, int>, XlrdCell> cells; // (row, column) from 1; empty cells absent
    QMap<int, int> widths; // column from 1 -> width in 1/256 character, set columns only
};

// The sheets of the workbook at `path`, read with formatting info through /usr/bin/python3.
// No sheets, with a test failure added, when xlrd cannot read the file.
QList<XlrdSheet> readWithXlrd(const QString &path);

// The width in characters that Excel shows for a column width stored in 1/256 of the
// default font's widest digit (Arial 10: 7 pixels at 96 dpi), by Excel's documented reading
// of the file (ECMA-376 Part 1, 18.3.1.13 "col", as MS-XLS 2.4.53 "ColInfo" stores it):
//   pixels = Truncate(((256 * width + Truncate(128 / 7)) / 256) * 7), width = stored / 256
//   characters = Truncate((pixels - 5) / 7 * 100 + 0.5) / 100
// 256 × 35 reads as 34.29 characters this way.
double excelShownWidth(int stored);
