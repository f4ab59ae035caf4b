#pragma once

// The screens' benchmarks: Marking.mdb with many marks, made once per process and count; the
// floor of a screen's read (the same select through the sqlite3 library, each row's shown
// texts produced); and the peak memory of one opening over the process before it.
#include "bench/support/Floor.h"
#include "bench/support/StoredMarks.h"

#include "common/ExecutableFolder.h"
#include "store/MarkStore.h"

#include <QTemporaryDir>

#include <malloc.h>

#include <map>
#include <memory>

namespace benchsupport {

// A folder whose Marking.mdb holds `count` marks as the loading screen stores them, every
// third printed, the models of seven kinds; made through sqlite3 in one transaction at the
// first call for that count. Becomes the executable folder.
inline QString useScreenMarks(int count)
{
    static std::map<int, std::unique_ptr<QTemporaryDir>> folders;
    std::unique_ptr<QTemporaryDir> &folder = folders[count];
    if (folder) {
        common::setExecutableFolder(folder->path());
        return folder->path();
    }
    folder = std::make_unique<QTemporaryDir>();
    common::setExecutableFolder(folder->path());
    store::creatBased();
    SqliteFile file(store::databasePath());
    file.exec("BEGIN");
    {
        SqliteFile::Statement insert(file,
            "INSERT INTO Marking (Namber, Marking, model, size, price, barcode, print, unload, goodid,"
            " goodname, goodcode, objectid) VALUES (?, ?, ?, '-', 'Нет', ?, ?, '0', '0', '0', '0', '0')");
        for (int i = 1; i <= count; ++i) {
            const QByteArray code = markCode(i).toUtf8();
            const QByteArray model
                = QStringLiteral("Остатки. Обувь. Мужская. Ввезен в РФ %1").arg(i % 7).toUtf8();
            const QByteArray barcode = code.mid(3, 13);
            sqlite3_bind_int64(*insert, 1, i);
            sqlite3_bind_text(*insert, 2, code.constData(), int(code.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(*insert, 3, model.constData(), int(model.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(*insert, 4, barcode.constData(), int(barcode.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(*insert, 5, i % 3 == 0 ? "1" : "0", 1, SQLITE_STATIC);
            if (sqlite3_step(*insert) != SQLITE_DONE)
                throw std::runtime_error(sqlite3_errmsg(file.handle()));
            sqlite3_reset(*insert);
        }
    }
    file.exec("COMMIT");
    return folder->path();
}

// The floor of a screen's read: the select run through sqlite3, and for every row the text
// of each of the first `fields` fields produced. Returns the bytes produced.
inline long long readRowTexts(const SqliteFile &file, const char *select, int fields)
{
    SqliteFile::Statement query(file, select);
    long long bytes = 0;
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(*query)) == SQLITE_ROW) {
        for (int f = 0; f < fields; ++f) {
            benchmark::DoNotOptimize(sqlite3_column_text(*query, f));
            bytes += sqlite3_column_bytes(*query, f);
        }
    }
    if (result != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(file.handle()));
    return bytes;
}

// The peak resident memory of a piece of work over the process's size just before it, in MiB.
// Memory freed before is handed back to the system first, so that it is not reused unseen.
class PeakOverStart {
public:
    PeakOverStart()
    {
        malloc_trim(0);
        resetPeakMemory();
        m_start = residentMiB();
    }
    double now() const { return peakResidentMiB() - m_start; }

private:
    double m_start = 0;
};

} // namespace benchsupport
