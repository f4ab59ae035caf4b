// Reads and saves the settings record in a 50 MB config.ini (a million lines of other keys in
// its section). Budget: well under a second each, so that no screen freezes over it.
#include "common/SettingsRecord.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Builds a config.ini whose section opens with the two format keys, then filler up to 50 MiB, then
// one last key. It returns the folder with a trailing slash, or an empty string when the file
// cannot be written whole.
QString bigSettingsFolder(const QTemporaryDir &folder)
{
    QByteArray bytes = "[settings]\r\nLableFromat=Mw==\r\nLableFromat1=UHJpbnRlcg==\r\n";
    const QByteArray filler = "Other=" + QByteArray(40, 'x') + "\r\n";
    // Each filler line is 48 bytes (6 + 40 + 2), so about 1.09 million lines are needed to pass 52
    // 428 800 bytes.
    while (bytes.size() < 50 * 1024 * 1024)
        bytes += filler;
    // This key comes after all the filler, so the record's last key lies at the file's end.
    bytes += "LableFromat13=0\r\n";
    QFile file(folder.filePath(QStringLiteral("config.ini")));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return folder.path() + QLatin1Char('/');
}

void ReadRecordOfFiftyMegabytes(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString folder = bigSettingsFolder(dir);
    for (auto _ : state) {
        const auto record = common::SettingsRecord::read(folder);
        // A record that fails to read, or that gives another label format, marks the run as
        // skipped instead of timing a wrong path.
        if (!record || record->text(common::Setting::LabelFormat) != QLatin1String("3"))
            state.SkipWithError("not read");
    }
}
BENCHMARK(ReadRecordOfFiftyMegabytes)->Unit(benchmark::kMillisecond);

void SaveRecordIntoFiftyMegabytes(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString folder = bigSettingsFolder(dir);
    // The record is built once outside the loop, and each iteration writes the same values into
    // the same 50 MB file.
    common::SettingsRecord record;
    record.setText(common::Setting::LabelFormat, QStringLiteral("4"));
    record.setText(common::Setting::Printer, QStringLiteral("Label printer"));
    record.setOn(common::Setting::MicroinvestOn, false);
    record.setOn(common::Setting::RollControl, true);
    record.setOn(common::Setting::ModelBeforeNumber, false);
    // These seven keys take the text "1" so that every field of the record has a value to write.
    for (const common::Setting setting : { common::Setting::SqlServer, common::Setting::SqlUser,
             common::Setting::SqlDatabase, common::Setting::LabelsPerRoll, common::Setting::PauseMinutes,
             common::Setting::GroupCodes, common::Setting::GroupTreeShown })
        record.setText(setting, QStringLiteral("1"));
    for (auto _ : state)
        record.write(folder);
}
BENCHMARK(SaveRecordIntoFiftyMegabytes)->Unit(benchmark::kMillisecond);

} // namespace
