#pragma once

#include "export/ExportGridCells.h"
#include "export/IntroductionDocuments.h"
#include "export/StorePriceFlags.h"
#include "store/MarkStore.h"
#include "widgets/StringGrid.h"

#include "TempExeFolder.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// The program's own flag writes through the store, as the export screen makes them: each
// group's ids handed over at once. Counted, with a look-in after each commit so that a test
// can lock the table between two groups.
class WatchedPriceFlags final : public exporting::PriceFlags {
public:
    explicit WatchedPriceFlags(const store::LocalConnection &connection) : m_flags(connection) { }

    bool beginGroup() override { return m_flags.beginGroup(); }
    // The screen's run never flags one id alone.
    bool setInCirculation(const QString &id) override
    {
        ADD_FAILURE() << "a single flag write for id " << id.toStdString();
        return false;
    }
    qsizetype setAllInCirculation(const QStringList &ids) override
    {
        idsHanded += ids.size();
        return m_flags.setAllInCirculation(ids);
    }
    bool commitGroup() override
    {
        if (!m_flags.commitGroup())
            return false;
        if (afterCommit)
            afterCommit(++m_commits);
        return true;
    }
    void rollbackGroup() override { m_flags.rollbackGroup(); }

    // Runs after each successful commit with the number of commits so far.
    std::function<void(int commits)> afterCommit;
    // The ids handed to the flag writes, each time it was.
    qsizetype idsHanded = 0;

private:
    exporting::StorePriceFlags m_flags;
    int m_commits = 0;
};

// One stored mark; its running number is its place in the list, from 1.
struct StoredMark {
    QString code;
    QString model = QStringLiteral("M");
    bool printed = false;
    bool handedOn = false;
    bool inCirculation = false;
};

// A real Marking.mdb in a temporary executable folder, the export grid read from it as the
// screen reads it, and the introduction documents over both, their flags written by the
// store on a connection open as the screen's is.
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
    store::LocalConnection connection { QStringLiteral("introduction-test") };
    std::unique_ptr<WatchedPriceFlags> flags;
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
