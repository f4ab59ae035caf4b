// Start-up as the operator waits for it: the real program started as a new process, timed until
// its main window has been painted and its event loop is back. The floor is a bare QMainWindow
// of the same size started and painted the same way. Both are watched from outside by the same
// preloaded shim (FirstPaintShim.cpp), on the platform of QT_QPA_PLATFORM (offscreen unless
// set: run under xvfb-run with QT_QPA_PLATFORM=xcb for an X display). The program runs from a
// folder of its own that already holds Marking.mdb, as on the operator's machine. Target: at
// most 1.1 times the floor ("ratio"); "program_MiB"/"floor_MiB" are the peak resident memory
// at that moment. The bare window draws no text and so never loads the font database, which
// any window with text does: "text_floor_ms" is the same window with one label, and
// "ratio_to_text_floor" the program against it.
#include "bench/support/Floor.h"

#include "common/ExecutableFolder.h"
#include "store/MarkStore.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace {

double monotonicSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct Start {
    double seconds = 0;
    double peakMiB = 0;
};

// Starts the program and waits for the shim's record of its first painted window.
Start startUntilPainted(const QString &program, const QString &record, const QStringList &args = {})
{
    QFile::remove(record);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QUILLORY_FIRST_PAINT_SHIM));
    environment.insert(QStringLiteral("QUILLORY_FIRST_PAINT"), record);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    const double start = monotonicSeconds();
    process.start(program, args);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        throw std::runtime_error("the program did not end at its first paint: " + program.toStdString());
    std::ifstream file(record.toStdString());
    long long paintedNs = 0;
    long long peakKiB = 0;
    if (!(file >> paintedNs >> peakKiB))
        throw std::runtime_error("no first paint recorded for " + program.toStdString());
    return { double(paintedNs) / 1e9 - start, double(peakKiB) / 1024.0 };
}

double median(std::vector<double> values)
{
    std::nth_element(values.begin(), values.begin() + long(values.size() / 2), values.end());
    return values[values.size() / 2];
}

void StartUp(benchmark::State &state)
{
    // The program's own copy, so that its folder (and Marking.mdb) is the benchmark's.
    QTemporaryDir folder;
    const QString program = folder.filePath(QStringLiteral("Quillory"));
    if (!QFile::copy(QStringLiteral(QUILLORY_PROGRAM), program))
        throw std::runtime_error("cannot copy the program");
    common::setExecutableFolder(folder.path());
    store::creatBased();
    common::setExecutableFolder(QString());
    const QString record = folder.filePath(QStringLiteral("painted"));

    benchsupport::FloorComparison compare(state);
    std::vector<double> programMiB;
    std::vector<double> floorMiB;
    std::vector<double> textFloor;
    std::vector<double> textRatios;
    for (auto _ : state) {
        const Start quillory = startUntilPainted(program, record);
        compare.programSeconds(quillory.seconds);
        programMiB.push_back(quillory.peakMiB);
        const Start bare = startUntilPainted(QStringLiteral(QUILLORY_BARE_MAIN_WINDOW), record);
        compare.floorSeconds(bare.seconds);
        floorMiB.push_back(bare.peakMiB);
        const Start withText = startUntilPainted(
            QStringLiteral(QUILLORY_BARE_MAIN_WINDOW), record, { QStringLiteral("text") });
        textFloor.push_back(withText.seconds * 1000);
        textRatios.push_back(quillory.seconds / withText.seconds);
    }
    compare.report();
    state.counters["text_floor_ms"] = median(textFloor);
    state.counters["ratio_to_text_floor"] = median(textRatios);
    state.counters["program_MiB"] = *std::max_element(programMiB.begin(), programMiB.end());
    state.counters["floor_MiB"] = *std::max_element(floorMiB.begin(), floorMiB.end());
    if (!QFile::exists(folder.filePath(QStringLiteral("Marking.mdb"))))
        state.SkipWithError("the program's folder lost its Marking.mdb");
}

} // namespace

BENCHMARK(StartUp)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);
