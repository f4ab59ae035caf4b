// Fills, prepares and renders one 58 x 40 mm label of the shipped template at 203 dpi.
// Budget: under 5 ms per label.
#include "common/ExecutableFolder.h"
#include "labelfill/LabelFill.h"
#include "report/Report.h"

#include <QGuiApplication>
#include <QImage>
#include <benchmark/benchmark.h>

namespace {

// Builds a mark code in the shape of a real one: a fixed prefix, "21" with the serial
// 1000000000000 + i, the group separators, then an 85-character tail.
QString markCode(int i)
{
    QString tail;
    // Each tail character is taken at (k * 7 + i) % 65 from the 65-letter alphabet; for i = 0 the
    // tail begins "AHOV", and a different i shifts the whole tail.
    for (int k = 0; k < 85; ++k)
        tail += QLatin1Char(
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="[(k * 7 + i) % 65]);
    return QStringLiteral("0104601234567893") + QStringLiteral("21") + QString::number(1000000000000LL + i)
        + QStringLiteral("\x1d"
                         "91EE07\x1d"
                         "92")
        + tail;
}

void FillPrepareRenderLabel58x40(benchmark::State &state)
{
    // The templates the build copies beside the program (build/bin/label).
    common::setExecutableFolder(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin"));
    report::TfrxReport report;
    // The skip treats a report left with no pages as a template that was not found, so nothing
    // gets timed.
    labelfill::loadTemplate(report, 3);
    if (report.pages.empty()) {
        state.SkipWithError("template Barcodelable58x40.fr3 not found");
        return;
    }
    const labelfill::LabelSettings settings { QStringLiteral("3"), QStringLiteral("PDF"), QStringLiteral("0"),
        QStringLiteral("0") };
    // This counter gives each label its own number and serial, so no two iterations fill the same
    // row.
    int i = 0;
    for (auto _ : state) {
        const labelfill::LabelRow row { QString::number(i + 1), markCode(i),
            QStringLiteral("Остатки. Обувь. Мужская. Ввезен в РФ"), QStringLiteral("42"), {}, {} };
        labelfill::fillLabel(report, row, settings);
        report.PrepareReport(true);
        // Renders the first prepared page at the printer's 203 dpi; DoNotOptimize keeps the pixels
        // from being dropped as unused.
        QImage image = report.preparedPages().front().toImage(203);
        benchmark::DoNotOptimize(image.constBits());
        ++i;
    }
}
BENCHMARK(FillPrepareRenderLabel58x40)->Unit(benchmark::kMillisecond);

} // namespace
