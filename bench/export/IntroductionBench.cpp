// The introduction documents as the operator waits for them: the main window shown, the export
// screen opened from its side panel over 100 000 marks, "Ввод в оборот" chosen, then the click
// on "Выгрузить" until the message box appears, into one document and into documents of 1 000.
// Each run is the first of a fresh process. The marks' serials hold the characters that need
// quoting (" ' < > & and the comma) as real codes do, and the group separators.
//
// The floor, in a fresh process of its own on the same file: the codes selected through the
// sqlite3 library, the same bytes (the same quoting) written one write per file, then one
// UPDATE of every flag. Every iteration checks that the floor left the same files and flags.
// Target: ratio at most 1.3. "box_ms" is the part after the program asked for the box; the
// processes' own processor time ("program_cpu_ms", "floor_cpu_ms" and the median of the pairs'
// ratios, "cpu_ratio") says how much of a figure is the shared machine's load.
#include "app/MainWindow.h"
#include "common/ExecutableFolder.h"
#include "export/ExportChoices.h"
#include "export/IntroductionCsv.h"
#include "exportscreen/ExportScreen.h"
#include "exportscreen/ExportTargets.h"
#include "platform/Services.h"
#include "store/MarkStore.h"
#include "widgets/StringGrid.h"

#include "ui_Unit11.h"

#include "bench/support/Floor.h"
#include "bench/support/FreshProcess.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const QString Inn = QStringLiteral("7701234567");
constexpr int Marks = 100000;

// The characters a serial may hold; " ' < > & and the comma among them.
const char SerialCharacters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                "!\"%&'()*+,-./:;<=>?_";

// A mark code with a serial of 13 characters: unique for each i in its first five, the rest
// drawn from the whole set, so that most codes need quoting.
QByteArray markCode(int i)
{
    constexpr int Base = sizeof SerialCharacters - 1;
    QByteArray serial;
    for (int n = i, k = 0; k < 5; ++k, n /= Base)
        serial += SerialCharacters[n % Base];
    quint32 state = quint32(i) * 2654435761u + 12345u;
    for (int k = 0; k < 8; ++k) {
        state = state * 1664525u + 1013904223u;
        serial += SerialCharacters[(state >> 16) % Base];
    }
    return "0104650117240408"
           "21"
        + serial + "\x1d" + "91EE06\x1d" + "92" + QByteArray(44, 'A');
}

void check(bool done, const char *what)
{
    if (!done)
        throw std::runtime_error(what);
}

// Marking.mdb with the marks, none in circulation, every third printed; kept aside as the
// pristine copy each run starts from.
class MarkFolder {
public:
    MarkFolder()
    {
        common::setExecutableFolder(m_folder.path());
        store::creatBased();
        {
            const benchsupport::SqliteFile file(store::databasePath());
            file.exec("BEGIN");
            const benchsupport::SqliteFile::Statement insert(file,
                "INSERT INTO Marking (Namber, Marking, model, size, price, barcode, print, unload, goodid,"
                " goodname, goodcode, objectid) VALUES (?, ?, ?, '-', 'Нет', ?, ?, '0', '0', '0', '0', '0')");
            for (int i = 1; i <= Marks; ++i) {
                const QByteArray code = markCode(i);
                const QByteArray model = QStringLiteral("Остатки. Обувь. Мужская. %1").arg(i % 7).toUtf8();
                sqlite3_bind_int64(*insert, 1, i);
                sqlite3_bind_text(*insert, 2, code.constData(), int(code.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(*insert, 3, model.constData(), int(model.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(*insert, 4, code.constData() + 3, 13, SQLITE_TRANSIENT);
                sqlite3_bind_text(*insert, 5, i % 3 == 0 ? "1" : "0", 1, SQLITE_STATIC);
                check(sqlite3_step(*insert) == SQLITE_DONE, "cannot store the marks");
                sqlite3_reset(*insert);
            }
            file.exec("COMMIT");
            file.exec("PRAGMA wal_checkpoint(TRUNCATE)");
        }
        common::setExecutableFolder(QString());
        check(QFile::copy(
                  path(QStringLiteral("Marking.mdb")), m_pristine.filePath(QStringLiteral("Marking.mdb"))),
            "cannot keep the pristine file");
    }

    QString path() const { return m_folder.path(); }
    QString path(const QString &name) const { return m_folder.filePath(name); }

    // The pristine Marking.mdb again, and no document.
    void reset() const
    {
        const QDir folder(m_folder.path());
        for (const QString &name :
            folder.entryList({ QStringLiteral("Marking.mdb*"), QStringLiteral("mark_*") }))
            check(QFile::remove(folder.filePath(name)), "cannot clear the folder");
        check(QFile::copy(
                  m_pristine.filePath(QStringLiteral("Marking.mdb")), path(QStringLiteral("Marking.mdb"))),
            "cannot restore the pristine file");
    }

    // What a run left: every document's bytes in file order, then every flag in id order.
    QByteArray result(int perFile) const
    {
        QByteArray all;
        const int files = perFile == 0 ? 1 : (Marks + perFile - 1) / perFile;
        for (int k = 1; k <= files; ++k) {
            QFile file(path(perFile == 0 ? exporting::IntroductionCsv::singleFileName(Inn)
                                         : exporting::IntroductionCsv::splitFileName(Inn, k)));
            check(file.open(QIODevice::ReadOnly), "a document is missing");
            all += file.readAll() + '\0';
        }
        check(!QFile::exists(path(exporting::IntroductionCsv::splitFileName(Inn, files + 1))),
            "a document too many");
        const benchsupport::SqliteFile marking(path(QStringLiteral("Marking.mdb")));
        const benchsupport::SqliteFile::Statement flags(marking, "SELECT price FROM Marking ORDER BY id");
        while (sqlite3_step(*flags) == SQLITE_ROW)
            all += reinterpret_cast<const char *>(sqlite3_column_text(*flags, 0)) + QByteArray(1, '\n');
        return all;
    }

private:
    QTemporaryDir m_folder;
    QTemporaryDir m_pristine;
};

// The message box's text and when it appeared; each box is closed once shown.
class BoxWatch : public QObject {
public:
    BoxWatch() { qApp->installEventFilter(this); }
    ~BoxWatch() override { qApp->removeEventFilter(this); }

    std::optional<Clock::time_point> shown;
    QString text;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *box = qobject_cast<QMessageBox *>(watched)) {
                if (!shown) {
                    shown = Clock::now();
                    text = box->text();
                }
                QTimer::singleShot(0, box, &QMessageBox::accept);
            }
        }
        return false;
    }
};

// Asks the real box, noting when it was asked for.
class StampedMessages final : public platform::MessageService {
public:
    explicit StampedMessages(platform::MessageService &real) : m_real(real) { }
    void showMessage(const QString &text) override
    {
        if (!asked)
            asked = Clock::now();
        m_real.showMessage(text);
    }
    bool askYesCancel(const QString &text) override { return m_real.askYesCancel(text); }
    void showError(const QString &text) override { m_real.showError(text); }

    std::optional<Clock::time_point> asked;

private:
    platform::MessageService &m_real;
};

void send(QWidget *widget, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void click(QWidget *widget)
{
    send(widget, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    send(widget, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
}

double milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// The processor time this process has taken so far, in milliseconds.
double processorMs()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000 + double(now.tv_nsec) / 1e6;
}

double median(std::vector<double> values)
{
    std::nth_element(values.begin(), values.begin() + long(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// The program: args are the folder and the marks per file (0: one document).
const benchsupport::FreshMeasurement clickIntroduction("introduction-click", [](const QStringList &args) {
    common::setExecutableFolder(args.at(0));
    const int perFile = args.at(1).toInt();
    StampedMessages messages(platform::messages());
    platform::installServices({ &messages });

    TForm1 window;
    window.show();
    auto *plain = window.findChild<QLabel *>(QStringLiteral("Image7"));
    auto *twin = window.findChild<QLabel *>(QStringLiteral("Image8"));
    send(plain, QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
    send(twin, QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
    click(twin);
    auto *screen = qobject_cast<TFrame11 *>(window.Frame111.data());
    check(screen != nullptr, "the export screen did not open");
    Ui::TFrame11 &form = screen->form();
    check(form.StringGrid1->rowCount() == Marks + 1, "the grid is not filled");
    form.ComboBox1->setCurrentText(exportscreen::Target::Introduction);
    form.ComboBox2->setCurrentText(exporting::AllModels);
    form.ComboBox3->setCurrentText(exporting::IntroductionFilter::Everything);
    form.Edit3->setText(Inn);
    if (perFile > 0) {
        form.CheckBox3->setChecked(true);
        form.Edit4->setText(QString::number(perFile));
    }
    check(form.ComboBox1->currentText() == exportscreen::Target::Introduction
            && form.ComboBox2->currentText() == exporting::AllModels
            && form.ComboBox3->currentText() == exporting::IntroductionFilter::Everything,
        "the choices were not taken");
    // The operator clicks on a painted, settled screen.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();

    BoxWatch box;
    const double processorStart = processorMs();
    const Clock::time_point start = Clock::now();
    click(form.Button1);
    const double processor = processorMs() - processorStart;
    check(box.shown && messages.asked, "no message box appeared");
    check(box.text == QStringLiteral("готово"), "the run did not end in its message");
    check(form.Label13->text() == QStringLiteral("В обороте %1 из %1").arg(Marks), "the counter is wrong");
    return benchsupport::Figures { { "program_ms", milliseconds(*box.shown - start) },
        { "box_ms", milliseconds(*box.shown - *messages.asked) }, { "cpu_ms", processor } };
});

// The floor: the codes out of circulation as stored, each cut to 31 characters, its double
// quotes doubled and enclosed when it holds " ' < > & or a comma, seven empty fields, into files
// of `perFile` lines (0: one file), then one UPDATE.
void floorDocuments(const QString &folder, int perFile)
{
    const benchsupport::SqliteFile marking(folder + QStringLiteral("/Marking.mdb"));
    const QByteArray header = exporting::IntroductionCsv::headerLines(Inn);
    std::string lines;
    int k = 0;
    int inFile = 0;
    const auto writeFile = [&] {
        const QString name = perFile == 0 ? exporting::IntroductionCsv::singleFileName(Inn)
                                          : exporting::IntroductionCsv::splitFileName(Inn, ++k);
        std::FILE *file = std::fopen(QFile::encodeName(folder + QLatin1Char('/') + name).constData(), "wb");
        check(file != nullptr, "floor: cannot create a document");
        const bool written
            = std::fwrite(header.constData(), 1, size_t(header.size()), file) == size_t(header.size())
            && std::fwrite(lines.data(), 1, lines.size(), file) == lines.size();
        check(std::fclose(file) == 0 && written, "floor: cannot write a document");
        lines.clear();
        inFile = 0;
    };
    {
        const benchsupport::SqliteFile::Statement select(
            marking, "SELECT substr(Marking, 1, 31) FROM Marking WHERE price='Нет' ORDER BY id");
        while (sqlite3_step(*select) == SQLITE_ROW) {
            if (inFile > 0)
                lines += "\r\n";
            const auto *code = reinterpret_cast<const char *>(sqlite3_column_text(*select, 0));
            const auto size = size_t(sqlite3_column_bytes(*select, 0));
            bool enclose = false;
            for (size_t i = 0; i < size && !enclose; ++i) {
                const char c = code[i];
                enclose = c == '"' || c == '\'' || c == '<' || c == '>' || c == '&' || c == ',';
            }
            if (enclose) {
                lines += '"';
                for (size_t i = 0; i < size; ++i) {
                    if (code[i] == '"')
                        lines += '"';
                    lines += code[i];
                }
                lines += '"';
            } else {
                lines.append(code, size);
            }
            lines += ",,,,,,,";
            if (++inFile == perFile)
                writeFile();
        }
        if (inFile > 0 || perFile == 0)
            writeFile();
    }
    marking.exec("UPDATE Marking SET price='Да' WHERE price='Нет'");
}

const benchsupport::FreshMeasurement floorIntroduction("introduction-floor", [](const QStringList &args) {
    const double processorStart = processorMs();
    const Clock::time_point start = Clock::now();
    floorDocuments(args.at(0), args.at(1).toInt());
    return benchsupport::Figures { { "floor_ms", milliseconds(Clock::now() - start) },
        { "cpu_ms", processorMs() - processorStart } };
});

void writeDocuments(benchmark::State &state, int perFile)
{
    const MarkFolder folder;
    const QStringList args { folder.path(), QString::number(perFile) };
    benchsupport::FloorComparison compare(state);
    std::vector<double> box;
    std::vector<double> programCpu;
    std::vector<double> floorCpu;
    std::vector<double> cpuRatios;
    for (auto _ : state) {
        folder.reset();
        const benchsupport::Figures program = clickIntroduction.run(args);
        compare.programSeconds(program.at("program_ms") / 1000);
        box.push_back(program.at("box_ms"));
        programCpu.push_back(program.at("cpu_ms"));
        const QByteArray written = folder.result(perFile);
        if (!written.contains("\"\""))
            state.SkipWithError("no code needed its quotes doubled");
        folder.reset();
        const benchsupport::Figures floor = floorIntroduction.run(args);
        compare.floorSeconds(floor.at("floor_ms") / 1000);
        floorCpu.push_back(floor.at("cpu_ms"));
        cpuRatios.push_back(programCpu.back() / floorCpu.back());
        if (folder.result(perFile) != written)
            state.SkipWithError("the floor left other documents or flags than the program");
    }
    compare.report();
    state.counters["box_ms"] = median(box);
    state.counters["program_cpu_ms"] = median(programCpu);
    state.counters["floor_cpu_ms"] = median(floorCpu);
    state.counters["cpu_ratio"] = median(cpuRatios);
    state.SetItemsProcessed(state.iterations() * Marks);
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

BENCHMARK(OneDocument)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
BENCHMARK(DocumentsOfAThousand)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
