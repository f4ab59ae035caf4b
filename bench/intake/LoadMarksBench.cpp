// Loads 100 000 codes through the loading screen's write path into a fresh Marking.mdb.
// Budget: under 2 s.
#include "common/ExecutableFolder.h"
#include "intake/MarkWriter.h"
#include "store/MarkStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QString codeNumber(int i)
{
    return QStringLiteral("010465011724040821") + QString::number(1000000 + i)
        + QStringLiteral("\x1d"
                         "91EE06\x1d"
                         "92")
        + QString(44, QLatin1Char('A'));
}

void LoadHundredThousandCodes(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    QStringList codes;
    for (int i = 0; i < count; ++i)
        codes << codeNumber(i);
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        common::setExecutableFolder(folder.path());
        store::creatBased();
        state.ResumeTiming();
        store::LocalConnection connection(QStringLiteral("bench"));
        intake::MarkWriter writer(connection);
        const auto highest = writer.highestNumber();
        const auto result = writer.write(
            *highest, count, [&codes](int i) { return codes.at(i); },
            QStringLiteral("Остатки. Обувь. Мужская. Ввезен в РФ"));
        connection.close();
        if (result != intake::MarkWriter::Result::Done)
            state.SkipWithError("write failed");
    }
    state.SetItemsProcessed(state.iterations() * count);
}

} // namespace

BENCHMARK(LoadHundredThousandCodes)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
