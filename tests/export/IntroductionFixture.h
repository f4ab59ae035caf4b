#pragma once

#include "common/StringGrid.h"
#include "export/ExportGridCells.h"
#include "export/IntroductionDocuments.h"

#include "PriceFlagsOnFile.h"
#include "TempExeFolder.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

// One stored mark; its running number is its place in the list, from 1.
struct StoredMark {
    QString code;
    QString model = QStringLiteral("M");
    bool printed = false;
    bool handedOn = false;
    bool inCirculation = false;
};

// A real Marking.mdb in a temporary executable folder, the export grid read from it as the
// screen reads it, and the introduction documents over both.
class IntroductionTest : public ::testing::Test {
protected:
    void SetUp() override;

    // Stores the marks and reads the grid from the table.
    void load(const QList<StoredMark> &marks);
    // n marks "code<i>" of the model M.
    void loadPlain(int n);
    exporting::IntroductionDocuments documents(
        int flagsPerCommit = exporting::IntroductionDocuments::DefaultFlagsPerCommit);

    static exporting::IntroductionRequest request(const QString &inn = QStringLiteral("7701234567"),
        const QString &count = QStringLiteral("0"), const QString &filter = QStringLiteral("Всё"),
        const QString &model = QStringLiteral("Все"));

    QByteArray fileBytes(const QString &name) const;
    // The mark_*.csv files of the folder, by name.
    QStringList documentFiles() const;
    // The file read back by Python's csv module.
    QList<QStringList> csvRows(const QString &name) const;
    // Running numbers of the marks whose price is "Да" in Marking.mdb, and in the grid.
    QList<int> flaggedInStore() const;
    QList<int> flaggedInGrid() const;

    TempExeFolder folder;
    common::StringGridModel model;
    exporting::GridCellsOf<common::StringGridModel> grid { model };
    std::unique_ptr<PriceFlagsOnFile> flags;
};

namespace expected {
// The three header lines for the INN.
QByteArray header(const QString &inn);
// A whole document with the given КИ fields as they stand in the file.
QByteArray document(const QString &inn, const QList<QByteArray> &fields);
// A document's rows as a CSV reader gives them back: two header rows, the column titles,
// then each КИ with seven empty fields.
QList<QStringList> rows(const QString &inn, const QStringList &identificationCodes);
// "code<i>" for i in [first, last].
QStringList codes(int first, int last);
} // namespace expected
