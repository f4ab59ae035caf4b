// Writes the introduction documents for 100 000 marks, with the flag of every mark written
// into a real Marking.mdb: into one file, and into files of 1 000 marks. The floor, timed in
// the same run on the same file, writes the same lines through the sqlite3 library: the codes
// read by one select, the lines written by one write per file, then one UPDATE of every flag.
// Target: ratio at most 1.3.
#include "common/ExecutableFolder.h"
#include "common/StringGridModel.h"
#include "export/IntroductionCsv.h"
#include "export/IntroductionDocuments.h"
#include "export/StorePriceFlags.h"
#include "store/MarkRows.h"
#include "store/MarkStore.h"

#include "bench/support/Floor.h"
#include "bench/support/StoredMarks.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

using store::MarkGridRow;

const QString Inn = QStringLiteral("7701234567");

// Marking.mdb with `count` marks not yet in circulation, and the export grid read from it.
class HundredThousandMarks {
public:
    explicit HundredThousandMarks(int count)
    {
        common::setExecutableFolder(m_folder.path());
        store::creatBased();
        benchsupport::storeMarks(count, [](int i) {
            return benchsupport::StoredMark { benchsupport::markCode(i), QStringLiteral("M"), QString() };
        });
        benchsupport::readExportGrid(m_grid);
    }
    ~HundredThousandMarks() { common::setExecutableFolder(QString()); }

    common::StringGridModel &grid() { return m_grid; }

    // Every mark out of circulation again, in the grid and in the store, and no document.
    void reset()
    {
        for (int r = 1; r < m_grid.rowCount(); ++r)
            m_grid.setCell(MarkGridRow::Price, r, store::YesNoText::No);
        benchsupport::execOnMarking(QStringLiteral("update Marking set price='Нет'"));
        for (const QString &name : QDir(m_folder.path()).entryList({ QStringLiteral("mark_*") }, QDir::Files))
            QFile::remove(m_folder.filePath(name));
    }

    QByteArray document(const QString &name) const
    {
        QFile file(m_folder.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_folder;
    common::StringGridModel m_grid;
};

std::string fileName(int perFile, int k)
{
    const QString name = perFile == 0 ? exporting::IntroductionCsv::singleFileName(Inn)
                                      : exporting::IntroductionCsv::splitFileName(Inn, k);
    return (common::executableFolder() + name).toStdString();
}

// The floor: the codes out of circulation as stored, each cut to 31 characters with seven
// empty fields, into files of `perFile` lines (0: one file), then one UPDATE. The benchmark's
// codes need no quoting.
void floorDocuments(int perFile)
{
    const benchsupport::SqliteFile marking(store::databasePath());
    const QByteArray header = exporting::IntroductionCsv::headerLines(Inn);
    std::string lines;
    int k = 0;
    int inFile = 0;
    const auto writeFile = [&] {
        std::FILE *file = std::fopen(fileName(perFile, ++k).c_str(), "wb");
        if (file == nullptr)
            throw std::runtime_error("floor: cannot create a document");
        const bool written = std::fwrite(header.constData(), 1, static_cast<size_t>(header.size()), file)
                == static_cast<size_t>(header.size())
            && std::fwrite(lines.data(), 1, lines.size(), file) == lines.size();
        if (std::fclose(file) != 0 || !written)
            throw std::runtime_error("floor: cannot write a document");
        lines.clear();
        inFile = 0;
    };
    {
        const benchsupport::SqliteFile::Statement select(
            marking, "SELECT substr(Marking, 1, 31) FROM Marking WHERE price='Нет' ORDER BY id");
        while (sqlite3_step(*select) == SQLITE_ROW) {
            if (inFile > 0)
                lines += "\r\n";
            lines.append(reinterpret_cast<const char *>(sqlite3_column_text(*select, 0)),
                static_cast<size_t>(sqlite3_column_bytes(*select, 0)));
            lines += ",,,,,,,";
            if (++inFile == perFile)
                writeFile();
        }
        if (inFile > 0 || perFile == 0)
            writeFile();
    }
    marking.exec("UPDATE Marking SET price='Да' WHERE price='Нет'");
}

void writeDocuments(benchmark::State &state, int perFile)
{
    const int count = static_cast<int>(state.range(0));
    HundredThousandMarks marks(count);
    exporting::GridCellsOf cells(marks.grid());
    const exporting::IntroductionRequest request { QStringLiteral("Все"), QStringLiteral("Всё"), Inn,
        perFile == 0 ? QString() : QString::number(perFile) };
    const QString lastFile = perFile == 0 ? exporting::IntroductionCsv::singleFileName(Inn)
                                          : exporting::IntroductionCsv::splitFileName(Inn, count / perFile);
    benchsupport::FloorComparison compare(state);
    for (auto _ : state) {
        marks.reset();
        compare.program([&] {
            // The screen's path: the flags through the store on an open local connection.
            store::LocalConnection connection(QStringLiteral("bench-introduction"));
            connection.openOrThrow();
            exporting::StorePriceFlags flags(connection);
            exporting::IntroductionDocuments documents(cells, flags);
            const auto outcome
                = perFile == 0 ? documents.writeSingle(request) : documents.writeSplit(request);
            if (outcome.end != exporting::IntroductionOutcome::End::Written
                || exporting::inCirculationCount(cells) != count)
                state.SkipWithError("not every mark was written");
        });
        const QByteArray written = marks.document(lastFile);
        marks.reset();
        compare.floor([&] { floorDocuments(perFile); });
        if (marks.document(lastFile) != written)
            state.SkipWithError("the floor wrote other bytes than the program");
    }
    compare.report();
    state.SetItemsProcessed(state.iterations() * count);
}

void OneDocument(benchmark::State &state)
{
    writeDocuments(state, 0);
}
void DocumentsOfAThousand(benchmark::State &state)
{
    writeDocuments(state, 1000);
}

} // namespace

BENCHMARK(OneDocument)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(DocumentsOfAThousand)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
