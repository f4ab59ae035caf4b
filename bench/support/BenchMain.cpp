// The one main of every benchmark: a widget application on the offscreen platform
// (unless another is asked for), then Google Benchmark, or the one measurement a fresh
// process was started for.
#include "FreshProcess.h"

#include <QApplication>
#include <benchmark/benchmark.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int exitCode = 0;
    if (benchsupport::runAskedMeasurement(exitCode))
        return exitCode;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
