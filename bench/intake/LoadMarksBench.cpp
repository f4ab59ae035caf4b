// Loads a file of 100 000 codes through the loading screen into a fresh Marking.mdb: "Выбрать
// файл", then "Записать в базу". The floor, timed in the same run on the same file, does the
// same through the sqlite3 library: the file read whole and split into lines, the highest
// number read, and every line inserted with one prepared statement in one transaction.
// Target: ratio at most 1.2.
#include "common/ExecutableFolder.h"
#include "intake/LoadingScreen.h"
#include "platform/Services.h"
#include "store/MarkStore.h"

#include "bench/support/Floor.h"

#include "ui_Unit9.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char *const Model = "Остатки. Обувь. Мужская. Ввезен в РФ";

// The file the operator picks, and the last message shown.
class Operator final : public platform::FileDialogService, public platform::MessageService {
public:
    explicit Operator(QString file) : m_file(std::move(file)) { }
    QString openFileName() override { return m_file; }
    void showMessage(const QString &text) override { message = text; }
    bool askYesCancel(const QString &) override { return false; }
    void showError(const QString &text) override { message = text; }

    QString message;

private:
    QString m_file;
};

// A mark code of the usual length with its group separators, unique for each i.
QByteArray codeNumber(int i)
{
    return "010465011724040821" + QByteArray::number(1000000 + i)
        + "\x1d"
          "91EE06\x1d"
          "92"
        + QByteArray(44, 'A');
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

void check(bool done, const char *what)
{
    if (!done)
        throw std::runtime_error(what);
}

// The floor: the file split at CR LF, LF and CR, inserted as the screen inserts it.
void floorLoad(const std::string &path)
{
    std::FILE *file = std::fopen(path.c_str(), "rb");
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

    const benchsupport::SqliteFile marking(store::databasePath());
    sqlite3_int64 number = 0;
    {
        const benchsupport::SqliteFile::Statement highest(marking, "select max(namber) from marking");
        check(sqlite3_step(*highest) == SQLITE_ROW, "floor: no highest number");
        number = sqlite3_column_int64(*highest, 0);
    }
    marking.exec("BEGIN");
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
    marking.exec("COMMIT");
}

void LoadHundredThousandCodes(benchmark::State &state)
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
    Operator person(path);
    const platform::Services previous = platform::installServices({ &person, &person });
    TFrame9 screen;
    screen.resize(800, 600);
    screen.open();
    screen.form().ComboBox1->setCurrentIndex(0);
    screen.form().ComboBox2->setCurrentIndex(0);

    benchsupport::FloorComparison compare(state);
    for (auto _ : state) {
        freshDatabase();
        person.message.clear();
        compare.program([&] {
            screen.Image2Click();
            screen.Image4Click();
        });
        if (person.message != QStringLiteral("Готово!") || screen.form().StringGrid1->rowCount() != count + 1)
            state.SkipWithError("the program did not load every code");
        const std::string loaded = storedRows();
        freshDatabase();
        compare.floor([&] { floorLoad(path.toStdString()); });
        if (storedRows() != loaded)
            state.SkipWithError("the floor stored other rows than the program");
    }
    compare.report();
    state.SetItemsProcessed(state.iterations() * count);
    platform::installServices(previous);
    common::setExecutableFolder(QString());
}

} // namespace

BENCHMARK(LoadHundredThousandCodes)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
