#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

struct sqlite3_stmt;

namespace store {

inline const QString DatabaseFileName = QStringLiteral("Marking.mdb");

// The operator's message when a flag of Marking (printed, handed on, in circulation) could not
// be written.
inline const QString FlagWriteFailed = QStringLiteral("Ошибка записи Флага печати!");

// Executable folder + "Marking.mdb".
QString databasePath();

// The engine's error in the operator's words, with its cause: a file another program holds,
// one that cannot be written (nor its journal made beside it), no room on the disk ...
// `systemError` is the system's error number behind a file that could not be opened, read
// or written (0 when not known).
QString errorText(const QSqlError &error, int systemError = 0);

// The columns of Marking in their stored order, the order in which "select *" yields them.
// Only this header and the table's creation know that order.
enum class Field {
    Id,
    Namber,
    Marking,
    Model,
    Size,
    Price,
    Barcode,
    Print,
    Unload,
    GoodId,
    GoodName,
    GoodCode,
    ObjectId,
};
inline constexpr int FieldCount = 13;

// True when a text column of Marking takes the text: 255 characters at most, every one counted.
bool fitsTextColumn(const QString &value);

// Creates Marking.mdb with its table Marking. Called at start-up only when the file is
// missing. Throws common::Error with the engine's message when a step fails; what
// was created before the failure stays.
void creatBased();

// The connection of one screen component (ADOConnection1 of TFrame9, ...): opened per
// operation on the existing file, read-write, never creating it, and closed after.
class LocalConnection {
public:
    explicit LocalConnection(QString name);
    ~LocalConnection();
    LocalConnection(const LocalConnection &) = delete;
    LocalConnection &operator=(const LocalConnection &) = delete;

    // Opens Marking.mdb when it is not open yet. False, with the reason in lastError(),
    // when the file is missing or not a database.
    bool open();
    // Like open(), but throws common::Error for the default exception dialog.
    void openOrThrow();
    void close();
    bool isOpen() const;
    QString lastError() const { return m_error; }

    const QString &name() const { return m_name; }

private:
    // Only the gateway runs statements on the connection.
    friend class MarkStore;
    QSqlDatabase database() const;

    QString m_name;
    QString m_error;
};

// Which order a read of every mark takes.
enum class MarkOrder {
    AsStored, // "select * from marking"
    ByNumber, // "... order by namber"
};

// The one gateway to the table Marking: every statement the program runs on it, every value
// bound. It works on an open connection; opening it, guarded or not, is the caller's part.
// Failures return false or nothing, with the engine's text in lastError(). Statements that
// run once per row are prepared at their first use and kept. Destroy the gateway (or let it
// go) before the connection closes.
class MarkStore {
public:
    explicit MarkStore(const LocalConnection &connection);

    QString lastError() const { return m_error; }

    // "delete from marking".
    bool clear();
    // "select max(namber) from marking", read as text: "0" for an empty table, the whole
    // number's text ("41", not "41.0"), else the stored value as it reads.
    std::optional<QString> highestNumber();

    // The loading screen's insert of one code: its running number, the code, the model text
    // and the barcode; size "-", price "Нет" and the other texts "0".
    bool prepareInsert();
    bool insert(const QString &number, const QString &code, const QString &model, const QString &barcode);

    // Every mark, read straight on the engine for the grids' many rows: one call per row in
    // the given order, with the statement on its row, its columns in Field order. False when
    // the read fails (the rows before the failure have been taken).
    bool readMarkValues(MarkOrder order, const std::function<void(sqlite3_stmt *)> &take);
    // "SELECT model FROM Marking group by model": every distinct model in the order returned.
    std::optional<QStringList> models();

    // "Update Marking set print=1 where id=?".
    bool setPrinted(const QString &id);
    // "Update Marking set price='Да' where id=?": the mark is in circulation.
    bool setIntroduced(const QString &id);
    // The same for each id in turn, as far as the first that fails: how many went through
    // (ids.size() when all did), the failing one's cause in lastError(). Runs as few
    // statements as it can ("... where id in (?, ...)"); when one fails, its ids run one by
    // one to find the failing id, unless the failure ended the open group or is another
    // connection's lock, which the first of them meets.
    qsizetype setIntroduced(const QStringList &ids);

    // A group of statements made to last together: the one way a transaction is run on
    // Marking (CommitBatch groups per-row writes with it). A failed statement inside the group
    // leaves the group's earlier writes; a failed commit drops the whole group.
    bool beginGroup();
    bool commitGroup();
    void rollbackGroup();
    // For a run of many small groups. While held, the log of committed groups is not copied
    // into the file every thousand pages (two syncs each time) but once, when the hold ends;
    // and a statement that changes many rows keeps the undo of its own changes (each column's
    // check may stop it halfway) in memory rather than in a temporary file made and removed
    // per statement.
    void holdForGroupRun(bool held);

    // Distinct model and barcode pairs of every row, or of the rows of one model
    // (model std::nullopt: all models).
    std::optional<QList<std::pair<QString, QString>>> modelBarcodePairs(const std::optional<QString> &model);
    // "Update Marking set unload=1", for every row or for the rows of one model.
    bool setUnloaded(const std::optional<QString> &model);

    // How many marks are attached to the goods item at the object (0 when none).
    std::optional<qint64> attachedCount(const QString &goodId, const QString &objectId);
    // The hand-on flag and the goods item of one mark.
    bool writeBack(const QString &id, const QString &goodId, const QString &goodName, const QString &goodCode,
        const QString &objectId);

private:
    bool exec(QSqlQuery &query);
    bool runOnce(const QString &statement, const QVariantList &values);
    bool prepareKept(QSqlQuery &query, const QString &statement);
    bool runKept(QSqlQuery &query, const QString &statement, const QVariantList &values);
    // How a kept statement's texts are bound: each as a text, or as row ids, where a whole
    // number in its plain decimal form is bound as that number, which the key takes as it
    // stands (the engine would convert the text the same way, once per value and run).
    enum class Binding { Texts, RowIds };
    // A kept statement of texts run once per row: bound and stepped on the engine itself
    // (the driver's binding costs more than the statement), else through the driver.
    bool runKeptTexts(QSqlQuery &query, const QString &statement, std::span<const QString *const> values,
        Binding binding = Binding::Texts);
    // A parameter's last text bound on the engine and its UTF-8 (empty when the text goes as
    // UTF-16).
    struct BoundText {
        QString text;
        QByteArray utf8;
        bool utf16 = false;
    };
    // The text with its UTF-8, made in the buffer given when the text is ASCII.
    static BoundText utf8Of(const QString &text, QByteArray buffer);

    QSqlDatabase m_database;
    QSqlQuery m_insert;
    QSqlQuery m_printFlag;
    QSqlQuery m_introducedFlag;
    QSqlQuery m_introducedFlags;
    QSqlQuery m_introducedRange;
    // The engine's result of the last statement run on it (SQLITE_OK when none failed).
    int m_engineResult = 0;
    QSqlQuery m_writeBack;
    QSqlQuery m_count;
    QString m_error;
    std::vector<BoundText> m_bound;
};

// Groups the per-row writes of a gateway into commits of `rowsPerCommit` rows. A commit per
// row costs about 40 us on SQLite, which a load of 100 000 codes cannot afford; the rows
// written before a failure still stay, because finish() commits whatever was done. Destroy
// the batch before its gateway.
//
//   store::CommitBatch batch(marks, 500);
//   for (...) if (!marks.writeBack(...) || !batch.rowDone()) break;
//   batch.finish();   // batch.committedRows(): the rows that last
class CommitBatch {
public:
    explicit CommitBatch(MarkStore &store, int rowsPerCommit = 1000);
    ~CommitBatch();
    CommitBatch(const CommitBatch &) = delete;
    CommitBatch &operator=(const CommitBatch &) = delete;

    // Call after each row's statement succeeded. False when the commit it made failed:
    // the rows of that batch are not stored.
    bool rowDone();
    // Commits the rows done so far (also run by the destructor); false when that fails.
    bool finish();
    // The rows done whose commit went through.
    int committedRows() const { return m_committed; }

private:
    MarkStore &m_store;
    int m_rowsPerCommit;
    int m_pending = 0;
    int m_committed = 0;
    bool m_open = false;
};

} // namespace store
