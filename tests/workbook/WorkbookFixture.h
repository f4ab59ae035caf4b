#pragma once

#include "workbook/ExcelApplication.h"

#include <QDir>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <utility>

namespace workbook_test {

using Goods = QList<std::pair<QString, QString>>; // model, barcode

inline const QStringList GoodsHeaders = {
    QStringLiteral("Наименование"),
    QStringLiteral("Артикул"),
    QStringLiteral("Единица измерения"),
    QStringLiteral("Штрихкод"),
    QStringLiteral("Категория"),
    QStringLiteral("НДС"),
    QStringLiteral("Цена"),
};

// The seven texts of one goods row, A to G.
inline QStringList goodsRow(const QString &model, const QString &barcode)
{
    return { model, QString(), QStringLiteral("штука"), barcode, QStringLiteral("Главный экран"),
        QStringLiteral("Без НДС"), QStringLiteral("0") };
}

// Fills workbook 1 of `excel` the way the goods workbook is made: headers, the widths
// and format of the columns, then one row per pair from row 2.
inline workbook::Workbook &fillGoodsWorkbook(workbook::ExcelApplication &excel, const Goods &goods)
{
    excel.setVisible(false);
    excel.Workbooks().Add();
    workbook::Worksheet &sheet = excel.Workbooks(1).WorkSheets(1);
    for (int c = 0; c < GoodsHeaders.size(); ++c)
        sheet.cells(1, c + 1) = GoodsHeaders[c];
    sheet.Columns().Range(QStringLiteral("A:A")).setColumnWidth(35);
    sheet.Columns().Range(QStringLiteral("C:C")).setColumnWidth(20);
    sheet.Columns().Range(QStringLiteral("D:D")).setColumnWidth(20);
    sheet.Columns().Range(QStringLiteral("E:E")).setColumnWidth(20);
    sheet.Columns().Range(QStringLiteral("D:D")).setNumberFormat(QStringLiteral("0"));
    int row = 2;
    for (const auto &[model, barcode] : goods) {
        const QStringList texts = goodsRow(model, barcode);
        for (int c = 0; c < texts.size(); ++c)
            sheet.cells(row, c + 1) = texts[c];
        ++row;
    }
    return excel.Workbooks(1);
}

class WorkbookTest : public ::testing::Test {
protected:
    QString file(const QString &name) const { return m_dir.filePath(name); }
    QStringList folderEntries() const
    {
        return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir m_dir;
};

} // namespace workbook_test
