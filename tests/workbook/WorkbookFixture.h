#pragma once

#include "export/SigmaWorkbook.h"
#include "workbook/ExcelApplication.h"

#include <QDir>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <utility>

namespace workbook_test {

using Goods = exporting::GoodsPairs;

// What the goods workbook's header row reads.
inline const QStringList GoodsHeaders
    = { "Наименование", "Артикул", "Единица измерения", "Штрихкод", "Категория", "НДС", "Цена" };

// The seven texts of one goods row, A to G.
inline QStringList goodsRow(const QString &model, const QString &barcode)
{
    return { model, QString(), QStringLiteral("штука"), barcode, QStringLiteral("Главный экран"),
        QStringLiteral("Без НДС"), QStringLiteral("0") };
}

// Workbook 1 of `excel` filled by the program's goods workbook: headers, the widths and
// format of the columns, then one row per pair from row 2.
inline workbook::Workbook &fillGoodsWorkbook(workbook::ExcelApplication &excel, const Goods &goods)
{
    excel.Workbooks().Add();
    exporting::GoodsWorkbook::fillSheet(excel.Workbooks(1).WorkSheets(1), goods);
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
