// Loads a file of codes through the loading screen as the operator meets it: the main window
// shown, the screen opened from the side panel, then a click on "Выбрать файл" until the grid
// is filled and painted ("choose_ms") and a click on "Записать в базу" until the message box
// appears ("write_ms"); every iteration is the first load of a fresh process. The floor, in a
// fresh process of its own run in turn with the program's, does the same through the sqlite3
// library on the same kind of fresh Marking.mdb: the file read whole and split into lines
// ("floor_read_ms", the floor of the choice), the highest number read and every line inserted
// with one prepared statement in one transaction ("floor_ms" in all). Each iteration checks
// that both left the same rows. Ratios are medians of the side-by-side pairs: "ratio" of the
// whole load, "choose_ratio" and "write_ratio" of its two steps. Memory over the process just
// before the click: "peak_MiB" (VmHWM) and "kept_MiB" (VmRSS once the write's message shows).
// Targets: ratio at most 1.2; peak and kept memory at most 400 MiB for 1 000 000 codes.
#include "app/MainWindow.h"
#include "common/ExecutableFolder.h"
#include "intake/LoadingScreen.h"
#include "platform/Services.h"
#include "store/MarkStore.h"
#include "widgets/StringGrid.h"

#include "bench/support/FreshProcess.h"
#include "bench/support/ScreenMarks.h"

#include "ui_Unit9.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const char *const Model = "Остатки. Обувь. Мужская. Ввезен в РФ";

double msSince(Clock::time_point start, Clock::time_point end = Clock::now())
{
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// The file the operator picks, and the message box: its text and when it appeared.
class Operator final : public platform::FileDialogService, public platform::MessageService {
public:
    explicit Operator(QString file) : m_file(std::move(file)) { }
    QString openFileName() override { return m_file; }
    void showMessage(const QString &text) override { shown(text); }
    bool askYesCancel(const QString &) override { return false; }
    void showError(const QString &text) override { shown(text); }

    QString message;
    Clock::time_point shownAt;

private:
    void shown(const QString &text)
    {
        shownAt = Clock::now();
        message = text;
    }
    QString m_file;
};

// A mark code of the usual length with the characters real codes carry: a serial with
// quotes, an apostrophe, < > and &, the group separators, and the crypto tail. Unique for
// each i below 15^13.
QByteArray codeNumber(long long i)
{
    static const char Serial[] = "\"'<>&%*+-./_:AB";
    QByteArray serial(13, 'A');
    for (int p = 12; p >= 0; --p, i /= 15)
        serial[p] = Serial[i % 15];
    return "0104650117240408"
           "21"
        + serial
        + "\x1d"
          "91EE06\x1d"
          "92"
        + QByteArray("pY/+aB&c<d>e\"f'g0123456789abcdefghijklmnopqr", 44);
}

void check(bool done, const char *what)
{
    if (!done)
        throw std::runtime_error(what);
}

// A fresh Marking.mdb in the executable folder.
void freshDatabase()
{
    for (const char *suffix : { "", "-wal", "-shm" })
        QFile::remove(store::databasePath() + QLatin1String(suffix));
    store::creatBased();
}

// Every stored row but its id, in id order: what a load must leave in the table.
std::string storedRows()
{
    const benchsupport::SqliteFile marking(store::databasePath());
    const benchsupport::SqliteFile::Statement rows(marking, "SELECT * FROM Marking ORDER BY id");
    std::string all;
    while (sqlite3_step(*rows) == SQLITE_ROW) {
        for (int c = 1; c < sqlite3_column_count(*rows); ++c) {
            all += std::to_string(sqlite3_column_type(*rows, c)) + ':';
            all.append(reinterpret_cast<const char *>(sqlite3_column_text(*rows, c)),
                static_cast<size_t>(sqlite3_column_bytes(*rows, c)));
            all += '|';
        }
        all += '\n';
    }
    return all;
}

// A click as the mouse gives it: the plain picture hovered, then its twin pressed and released.
void clickPicture(QWidget *plain, QWidget *twin)
{
    const auto send
        = [](QWidget *widget, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons) {
              const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
              QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, Qt::NoModifier);
              QApplication::sendEvent(widget, &event);
          };
    send(plain, QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
    send(twin, QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
    send(twin, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    send(twin, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
}

// The program, in its fresh process: args are the folder of Marking.mdb, the file and the
// number of codes.
const benchsupport::FreshMeasurement ProgramLoad("load-program", [](const QStringList &args) {
    common::setExecutableFolder(args.at(0));
    const int count = args.at(2).toInt();
    Operator person(args.at(1));
    const platform::Services previous = platform::installServices({ &person, &person });
    benchsupport::Figures figures;
    {
        TForm1 window;
        window.resize(1128, 700);
        window.show();
        QApplication::processEvents();
        clickPicture(window.findChild<QLabel *>("Image1"), window.findChild<QLabel *>("Image2"));
        QApplication::processEvents();
        check(!window.Frame91.isNull(), "the side panel opened no loading screen");
        Ui::TFrame9 &form = window.Frame91->form();
        form.ComboBox1->setCurrentIndex(0);
        form.ComboBox2->setCurrentIndex(0);
        QApplication::processEvents();

        const benchsupport::PeakOverStart memory;
        const double before = benchsupport::residentMiB();
        const Clock::time_point start = Clock::now();
        clickPicture(form.Image1, form.Image2);
        // The grid's rows painted.
        QApplication::processEvents();
        const Clock::time_point chosen = Clock::now();
        clickPicture(form.Image3, form.Image4);
        const double kept = benchsupport::residentMiB() - before;
        figures["peak_MiB"] = memory.now();
        check(person.message == QStringLiteral("Готово!"), "the write did not end with its message");
        check(form.StringGrid1->rowCount() == count + 1, "the grid does not hold every code");
        figures["choose_ms"] = msSince(start, chosen);
        figures["write_ms"] = msSince(chosen, person.shownAt);
        figures["kept_MiB"] = kept;
    }
    platform::installServices(previous);
    return figures;
});

// The floor, in its fresh process: the file split at CR LF, LF and CR, inserted as the screen
// inserts it. Args as the program's.
const benchsupport::FreshMeasurement FloorLoad("load-floor", [](const QStringList &args) {
    common::setExecutableFolder(args.at(0));
    const Clock::time_point start = Clock::now();
    std::FILE *file = std::fopen(args.at(1).toLocal8Bit().constData(), "rb");
    check(file != nullptr, "floor: cannot open the file");
    std::string text;
    char buffer[1 << 16];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        text.append(buffer, got);
    std::fclose(file);
    std::vector<std::pair<const char *, size_t>> lines;
    const char *at = text.data();
    const char *const end = at + text.size();
    while (at < end) {
        const char *lineEnd = at;
        while (lineEnd < end && *lineEnd != '\r' && *lineEnd != '\n')
            ++lineEnd;
        lines.emplace_back(at, static_cast<size_t>(lineEnd - at));
        at = lineEnd < end && *lineEnd == '\r' && lineEnd + 1 < end && lineEnd[1] == '\n' ? lineEnd + 2
                                                                                          : lineEnd + 1;
    }
    const double readMs = msSince(start);

    const benchsupport::SqliteFile marking(store::databasePath());
    sqlite3_int64 number = 0;
    {
        const benchsupport::SqliteFile::Statement highest(marking, "select max(namber) from marking");
        check(sqlite3_step(*highest) == SQLITE_ROW, "floor: no highest number");
        number = sqlite3_column_int64(*highest, 0);
    }
    marking.exec("BEGIN");
    {
        const benchsupport::SqliteFile::Statement insert(marking,
            "INSERT INTO Marking ( [Namber],[Marking], [model], [size],[price],[barcode],[print],"
            "[unload],[goodid],[goodname],[goodcode],[objectid]) VALUES (?,?,?, '-','Нет',?,'0','0',"
            "'0','0','0','0')");
        sqlite3_bind_text(*insert, 3, Model, -1, SQLITE_STATIC);
        for (const auto &[code, size] : lines) {
            sqlite3_bind_int64(*insert, 1, ++number);
            sqlite3_bind_text(*insert, 2, code, static_cast<int>(size), SQLITE_STATIC);
            sqlite3_bind_text(*insert, 4, size > 3 ? code + 3 : "",
                size > 3 ? static_cast<int>(std::min<size_t>(size - 3, 13)) : 0, SQLITE_STATIC);
            check(sqlite3_step(*insert) == SQLITE_DONE, "floor: insert failed");
            sqlite3_reset(*insert);
        }
    }
    marking.exec("COMMIT");
    return benchsupport::Figures { { "read_ms", readMs }, { "total_ms", msSince(start) } };
});

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

void LoadCodes(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    QTemporaryDir folder;
    common::setExecutableFolder(folder.path());
    const QString path = folder.filePath(QStringLiteral("codes.txt"));
    {
        QFile file(path);
        check(file.open(QIODevice::WriteOnly), "cannot write the file of codes");
        for (int i = 0; i < count; ++i)
            file.write(codeNumber(i) + "\r\n");
    }
    const QStringList args { folder.path(), path, QString::number(count) };

    benchsupport::FloorComparison compare(state);
    std::vector<double> choose, write, floorRead, chooseRatios, writeRatios, peak, kept;
    for (auto _ : state) {
        freshDatabase();
        const benchsupport::Figures program = ProgramLoad.run(args);
        const std::string loaded = storedRows();
        freshDatabase();
        const benchsupport::Figures floor = FloorLoad.run(args);
        if (storedRows() != loaded)
            state.SkipWithError("the floor stored other rows than the program");

        const double programMs = program.at("choose_ms") + program.at("write_ms");
        compare.programSeconds(programMs / 1000);
        compare.floorSeconds(floor.at("total_ms") / 1000);
        choose.push_back(program.at("choose_ms"));
        write.push_back(program.at("write_ms"));
        floorRead.push_back(floor.at("read_ms"));
        chooseRatios.push_back(program.at("choose_ms") / floor.at("read_ms"));
        writeRatios.push_back(program.at("write_ms") / (floor.at("total_ms") - floor.at("read_ms")));
        peak.push_back(program.at("peak_MiB"));
        kept.push_back(program.at("kept_MiB"));
    }
    compare.report();
    state.counters["choose_ms"] = median(choose);
    state.counters["write_ms"] = median(write);
    state.counters["floor_read_ms"] = median(floorRead);
    state.counters["choose_ratio"] = median(chooseRatios);
    state.counters["write_ratio"] = median(writeRatios);
    state.counters["peak_MiB"] = *std::max_element(peak.begin(), peak.end());
    state.counters["kept_MiB"] = *std::max_element(kept.begin(), kept.end());
    state.SetItemsProcessed(state.iterations() * count);
    common::setExecutableFolder(QString());
}

} // namespace

BENCHMARK(LoadCodes)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(LoadCodes)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
