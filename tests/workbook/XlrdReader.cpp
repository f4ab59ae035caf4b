#include "XlrdReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <gtest/gtest.h>

#include <cmath>

QList<XlrdSheet> readWithXlrd(const QString &path)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), { QStringLiteral(WORKBOOK_READER_SCRIPT), path });
    if (!python.waitForFinished(120000) || python.exitStatus() != QProcess::NormalExit
        || python.exitCode() != 0) {
        ADD_FAILURE() << "xlrd could not read " << path.toStdString() << ": "
                      << python.readAllStandardError().toStdString();
        return {};
    }
    QList<XlrdSheet> sheets;
    const auto json = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    for (const auto &sheetValue : json.value(QStringLiteral("sheets")).toArray()) {
        const auto sheetObject = sheetValue.toObject();
        XlrdSheet sheet;
        sheet.name = sheetObject.value(QStringLiteral("name")).toString();
        sheet.rows = sheetObject.value(QStringLiteral("rows")).toInt();
        sheet.columns = sheetObject.value(QStringLiteral("columns")).toInt();
        for (const auto &cellValue : sheetObject.value(QStringLiteral("cells")).toArray()) {
            const auto cell = cellValue.toObject();
            sheet.cells.insert(
                { cell.value(QStringLiteral("row")).toInt(), cell.value(QStringLiteral("column")).toInt() },
                XlrdCell { cell.value(QStringLiteral("type")).toInt(),
                    cell.value(QStringLiteral("value")).toString(),
                    cell.value(QStringLiteral("format")).toString() });
        }
        const auto widths = sheetObject.value(QStringLiteral("widths")).toObject();
        for (auto it = widths.begin(); it != widths.end(); ++it)
            sheet.widths.insert(it.key().toInt(), it.value().toInt());
        sheets.append(sheet);
    }
    return sheets;
}

double excelShownWidth(int stored)
{
    constexpr int digit = 7;
    const double width = stored / 256.0;
    const double pixels = std::trunc(((256 * width + std::trunc(128.0 / digit)) / 256) * digit);
    return std::trunc((pixels - 5) / digit * 100 + 0.5) / 100;
}
