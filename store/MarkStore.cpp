#include "store/MarkStore.h"

#include "common/Error.h"
#include "common/ExecutableFolder.h"
#include "common/FailureCause.h"
#include "common/WholeNumber.h"

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>
#include <memory>
#include <new>
#include <sqlite3.h>

namespace store {
namespace {

// The columns in the order of store::Field, each text held to 255 characters. SQLite's
// length() stops at a NUL character, and replace() cannot look for one; instr() counts on
// past it. A text that holds a NUL is counted as the place of a byte no UTF-8 text holds
// (0xFF) put after it, less one.
QString createTable()
{
    QString statement
        = QStringLiteral("CREATE TABLE Marking ( id INTEGER PRIMARY KEY AUTOINCREMENT, Namber REAL");
    for (const char *column : { "Marking", "model", "size", "price", "barcode", "print", "unload", "goodid",
             "goodname", "goodcode", "objectid" })
        statement += QStringLiteral(", %1 TEXT CHECK (length(%1) <= 255 AND (instr(%1, char(0)) = 0"
                                    " OR instr(%1 || CAST(x'FF' AS TEXT), CAST(x'FF' AS TEXT)) <= 256))")
                         .arg(QLatin1String(column));
    return statement + QLatin1Char(')');
}

// The exchange counts the marks of each goods item at an object; without this index each
// count reads the whole table. Files made by older builds get it when they are opened.
const QString GoodsIndex = QStringLiteral("MarkingGoods");
QString createGoodsIndex()
{
    return QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON Marking (goodid, objectid)").arg(GoodsIndex);
}

// The longest text a column of Marking takes, in characters as SQLite counts them (a
// surrogate pair is one), every character counted, NULs included. The gateway checks it
// itself: a Marking.mdb made by an older build counts only up to a NUL.
constexpr qsizetype MaxTextLength = 255;

bool fitsColumn(const QString &value)
{
    if (value.size() <= MaxTextLength)
        return true;
    qsizetype characters = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (!(value[i].isLowSurrogate() && i > 0 && value[i - 1].isHighSurrogate())
            && ++characters > MaxTextLength)
            return false;
    }
    return true;
}

const QString TooLong = QStringLiteral("Значение длиннее 255 символов");

// A null QString binds as SQL NULL; the table keeps empty texts.
QString notNull(const QString &value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

// The engine under a connection's driver, or none.
sqlite3 *engineOf(const QSqlDriver *driver)
{
    const QVariant handle = driver ? driver->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

// The system's error number behind the engine's last failure of a connection's file, 0 when
// it has none.
int systemError(const QSqlDriver *driver)
{
    sqlite3 *engine = engineOf(driver);
    return engine ? sqlite3_system_errno(engine) : 0;
}

// Whether a group of statements (a transaction) is open on the connection.
bool groupOpen(const QSqlDriver *driver)
{
    sqlite3 *engine = engineOf(driver);
    return engine && sqlite3_get_autocommit(engine) == 0;
}

// The number a text writes in plain decimal ("42", "-7", "0"; not "007", "+7", " 7" or
// "7.0"), when it fits 64 bits: the integer key compares such a text as that number.
std::optional<qint64> plainWholeNumber(const QString &text)
{
    const qsizetype size = text.size();
    const qsizetype first = size > 0 && text[0] == u'-' ? 1 : 0;
    if (size == first || size - first > 19)
        return std::nullopt;
    if (text[first] == u'0' && (size - first > 1 || first == 1))
        return std::nullopt;
    for (qsizetype i = first; i < size; ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
    }
    bool fits = false;
    const qint64 number = text.toLongLong(&fits);
    return fits ? std::optional<qint64>(number) : std::nullopt;
}

// Whether the ids are whole numbers in plain decimal, each one more than the one before.
bool followOneAnother(std::span<const QString> ids)
{
    std::optional<qint64> previous;
    for (const QString &id : ids) {
        const std::optional<qint64> number = plainWholeNumber(id);
        if (!number
            || (previous && (*previous == std::numeric_limits<qint64>::max() || *number != *previous + 1)))
            return false;
        previous = number;
    }
    return previous.has_value();
}

// The engine's own threshold of an automatic checkpoint, in pages of the log.
constexpr int DefaultCheckpointPages = 1000;

// How many ids one statement of MarkStore::setIntroduced flags.
constexpr qsizetype IdsPerStatement = 500;

QString introducedListStatement()
{
    static const QString statement = [] {
        QString text = QStringLiteral("Update Marking set price='Да' where id in (?");
        for (qsizetype i = 1; i < IdsPerStatement; ++i)
            text += QStringLiteral(",?");
        return text + QLatin1Char(')');
    }();
    return statement;
}

// The engine's own statement behind a prepared query of the local connection; null when the
// query has none (its connection closed). The driver keeps owning it.
sqlite3_stmt *engineStatement(const QSqlQuery &query)
{
    const QVariant handle = query.result() ? query.result()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt *const *>(handle.constData());
}

void exec(QSqlQuery &query, const QString &statement)
{
    if (!query.exec(statement))
        throw common::Error(errorText(query.lastError(), systemError(query.driver())));
}

// Each statement commits on its own; WAL with normal sync keeps that fast.
bool applyPragmas(const QSqlDatabase &db)
{
    QSqlQuery query(db);
    return query.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
}

// How long a statement waits for another program's lock on the file before it gives up.
constexpr int BusyTimeoutMs = 5000;

// Adds the goods index to a file of an older build when it can: a file that cannot be
// written, is held by another program (no waiting for it) or whose table lacks the columns
// is used as it is, and gets the index at a later opening.
void addGoodsIndex(const QSqlDatabase &db)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA busy_timeout=0")))
        return;
    query.exec(createGoodsIndex());
    query.exec(QStringLiteral("PRAGMA busy_timeout=%1").arg(BusyTimeoutMs));
}

// The engine out of memory is no failure of the file: it goes where every other allocation
// failure goes.
void throwWhenOutOfMemory(int code)
{
    if ((code & 0xff) == SQLITE_NOMEM || code == SQLITE_IOERR_NOMEM)
        throw std::bad_alloc();
}

void throwWhenOutOfMemory(const QSqlError &error)
{
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric);
    if (numeric)
        throwWhenOutOfMemory(code);
}

} // namespace

QString errorText(const QSqlError &error, int systemError)
{
    if (error.type() == QSqlError::NoError)
        return {};
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric);
    if (!numeric)
        // Not the engine's own failure but the driver's (no plugin, a misused statement).
        return QStringLiteral("Ошибка работы с файлом %1: сбой драйвера базы данных.").arg(DatabaseFileName);
    // The engine's primary result codes; an extended code carries one in its low byte.
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("Файл %1 занят другой программой. Закройте её и повторите.")
            .arg(DatabaseFileName);
    case SQLITE_READONLY:
        // Also a folder where the engine cannot make the file's journal beside it.
        return QStringLiteral("Файл %1 открыт только для чтения: нет права записи в файл или в его папку.")
            .arg(DatabaseFileName);
    default:
        break;
    }
    return QStringLiteral("Ошибка работы с файлом %1: %2.")
        .arg(DatabaseFileName, common::sqliteErrorCause(code, systemError));
}

bool fitsTextColumn(const QString &value)
{
    return fitsColumn(value);
}

QString databasePath()
{
    return common::executableFolder() + DatabaseFileName;
}

void creatBased()
{
    const QString connectionName = QStringLiteral("creatBased-") + QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(databasePath());
        errno = 0;
        if (!db.open()) {
            // The engine's connection is gone by now; the system's error number is not.
            const QString error = errorText(db.lastError(), errno);
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connectionName);
            throw common::Error(error);
        }
        QSqlQuery query(db);
        try {
            exec(query, QStringLiteral("PRAGMA journal_mode=WAL"));
            exec(query, createTable());
            exec(query, createGoodsIndex());
        } catch (...) {
            query = QSqlQuery();
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connectionName);
            throw;
        }
        query = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

LocalConnection::LocalConnection(QString name) : m_name(std::move(name)) { }

LocalConnection::~LocalConnection()
{
    if (QSqlDatabase::contains(m_name)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
}

QSqlDatabase LocalConnection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

bool LocalConnection::isOpen() const
{
    return QSqlDatabase::contains(m_name) && database().isOpen();
}

bool LocalConnection::open()
{
    if (isOpen())
        return true;
    m_error.clear();
    const QString path = databasePath();
    if (!QFileInfo::exists(path)) {
        m_error = QStringLiteral("Не найден файл базы данных %1").arg(path);
        return false;
    }
    QSqlDatabase db = QSqlDatabase::contains(m_name)
        ? database()
        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    // An existing file only: a missing one must never become a new empty database.
    // The busy timeout holds from the first statement on.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
    const QString uri = QStringLiteral("file:") + QString::fromUtf8(QUrl::toPercentEncoding(path, "/"))
        + QStringLiteral("?mode=rw");
    db.setDatabaseName(uri);
    errno = 0;
    if (!db.open()) {
        // The engine's connection is gone by now; the system's error number is not.
        m_error = errorText(db.lastError(), errno);
        return false;
    }
    // A file that is not a database opens lazily; the first statement tells.
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='index' AND name='%1'")
                        .arg(GoodsIndex))
        || !probe.next() || !applyPragmas(db)) {
        m_error = errorText(probe.lastError(), systemError(db.driver()));
        probe = QSqlQuery();
        db.close();
        return false;
    }
    const bool indexed = probe.value(0).toInt() > 0;
    probe = QSqlQuery();
    if (!indexed)
        addGoodsIndex(db);
    return true;
}

void LocalConnection::openOrThrow()
{
    if (!open())
        throw common::Error(m_error);
}

void LocalConnection::close()
{
    if (QSqlDatabase::contains(m_name))
        database().close();
}

MarkStore::MarkStore(const LocalConnection &connection) : m_database(connection.database()) { }

bool MarkStore::exec(QSqlQuery &query)
{
    if (query.exec())
        return true;
    m_error = errorText(query.lastError());
    return false;
}

bool MarkStore::runOnce(const QString &statement, const QVariantList &values)
{
    QSqlQuery query(m_database);
    if (!query.prepare(statement)) {
        m_error = errorText(query.lastError());
        return false;
    }
    for (const QVariant &value : values)
        query.addBindValue(value);
    return exec(query);
}

bool MarkStore::prepareKept(QSqlQuery &query, const QString &statement)
{
    if (!query.lastQuery().isEmpty())
        return true;
    query = QSqlQuery(m_database);
    if (query.prepare(statement))
        return true;
    m_error = errorText(query.lastError());
    query = QSqlQuery();
    return false;
}

bool MarkStore::runKept(QSqlQuery &query, const QString &statement, const QVariantList &values)
{
    if (!prepareKept(query, statement))
        return false;
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values[i]);
    return exec(query);
}

MarkStore::BoundText MarkStore::utf8Of(const QString &text, QByteArray buffer)
{
    // ASCII, the usual text, is copied over at once.
    const qsizetype size = text.size();
    buffer.resize(size);
    const auto *from = reinterpret_cast<const char16_t *>(text.utf16());
    char *to = buffer.data();
    char16_t all = 0;
    for (qsizetype c = 0; c < size; ++c) {
        all |= from[c];
        to[c] = static_cast<char>(from[c]);
    }
    if (all < 0x80)
        return { text, std::move(buffer), false };
    if (std::any_of(from, from + size, [](char16_t c) { return (c & 0xF800) == 0xD800; }))
        return { text, {}, true };
    return { text, text.toUtf8(), false };
}

bool MarkStore::runKeptTexts(
    QSqlQuery &query, const QString &statement, std::span<const QString *const> values, Binding binding)
{
    m_engineResult = SQLITE_OK;
    if (!prepareKept(query, statement))
        return false;
    sqlite3_stmt *const engine = engineStatement(query);
    if (!engine) {
        int i = 0;
        for (const QString *value : values)
            query.bindValue(i++, *value);
        return exec(query);
    }
    // Texts are bound as UTF-8, which the engine stores as it stands; a UTF-16 text it would
    // convert at every row. A parameter keeps its last text's UTF-8, so that a text bound
    // again (the model of every loaded code) is not converted again. A text with a surrogate
    // goes as UTF-16, for the engine's own conversion.
    if (m_bound.size() < values.size())
        m_bound.resize(values.size());
    int i = 0;
    for (const QString *value : values) {
        BoundText &bound = m_bound[static_cast<size_t>(i++)];
        if (binding == Binding::RowIds) {
            if (const std::optional<qint64> id = plainWholeNumber(*value)) {
                sqlite3_bind_int64(engine, i, *id);
                continue;
            }
        }
        if (!value->isSharedWith(bound.text) || value->constData() != bound.text.constData()
            || value->size() != bound.text.size())
            bound = utf8Of(*value, std::move(bound.utf8));
        if (bound.utf16)
            sqlite3_bind_text16(
                engine, i, value->utf16(), static_cast<int>(value->size() * 2), SQLITE_STATIC);
        else
            sqlite3_bind_text(
                engine, i, bound.utf8.constData(), static_cast<int>(bound.utf8.size()), SQLITE_STATIC);
    }
    const int result = sqlite3_step(engine);
    if (result != SQLITE_DONE) {
        m_engineResult = result;
        m_error = errorText(QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(engine))),
            QSqlError::StatementError, QString::number(result)));
    }
    // Reset at once: a statement left running would keep its group from committing.
    sqlite3_reset(engine);
    sqlite3_clear_bindings(engine);
    return result == SQLITE_DONE;
}

bool MarkStore::clear()
{
    return runOnce(QStringLiteral("delete from marking"), {});
}

std::optional<QString> MarkStore::highestNumber()
{
    QSqlQuery query(m_database);
    if (!query.exec(QStringLiteral("select max(namber) from marking")) || !query.next()) {
        m_error = errorText(query.lastError());
        return std::nullopt;
    }
    const QVariant value = query.value(0);
    if (value.isNull())
        return QStringLiteral("0");
    if (value.typeId() == QMetaType::Double)
        return common::realText(value.toDouble());
    return value.toString();
}

bool MarkStore::prepareInsert()
{
    m_insert = QSqlQuery(m_database);
    if (m_insert.prepare(QStringLiteral(
            "INSERT INTO Marking ( [Namber],[Marking], [model], [size],[price],[barcode],[print],"
            "[unload],[goodid],[goodname],[goodcode],[objectid]) VALUES (?,?,?, '-','Нет',?,'0','0',"
            "'0','0','0','0')")))
        return true;
    m_error = errorText(m_insert.lastError());
    m_insert = QSqlQuery();
    return false;
}

bool MarkStore::insert(
    const QString &number, const QString &code, const QString &model, const QString &barcode)
{
    if (m_insert.lastQuery().isEmpty() && !prepareInsert())
        return false;
    if (!fitsColumn(code) || !fitsColumn(model) || !fitsColumn(barcode)) {
        m_error = TooLong;
        return false;
    }
    const QString codeText = notNull(code);
    const QString modelText = notNull(model);
    const QString barcodeText = notNull(barcode);
    const QString *const values[] = { &number, &codeText, &modelText, &barcodeText };
    return runKeptTexts(m_insert, {}, values);
}

bool MarkStore::readMarkValues(MarkOrder order, const std::function<void(sqlite3_stmt *)> &take)
{
    sqlite3 *engine = engineOf(m_database.driver());
    if (!engine || !m_database.isOpen()) {
        m_error = errorText(QSqlError(QString(), QString(), QSqlError::ConnectionError));
        return false;
    }
    const char *statement
        = order == MarkOrder::ByNumber ? "select * from marking order by namber" : "select * from marking";
    sqlite3_stmt *prepared = nullptr;
    int result = sqlite3_prepare_v2(engine, statement, -1, &prepared, nullptr);
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> query(prepared, sqlite3_finalize);
    if (result == SQLITE_OK) {
        while ((result = sqlite3_step(query.get())) == SQLITE_ROW)
            take(query.get());
    }
    throwWhenOutOfMemory(result);
    if (result != SQLITE_DONE) {
        const QSqlError error(QString(), QString::fromUtf8(sqlite3_errmsg(engine)), QSqlError::StatementError,
            QString::number(sqlite3_extended_errcode(engine)));
        m_error = errorText(error, sqlite3_system_errno(engine));
    }
    return result == SQLITE_DONE;
}

std::optional<QStringList> MarkStore::models()
{
    QSqlQuery query(m_database);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT model FROM Marking group by model"))) {
        throwWhenOutOfMemory(query.lastError());
        m_error = errorText(query.lastError());
        return std::nullopt;
    }
    QStringList models;
    while (query.next())
        models << query.value(0).toString();
    if (query.lastError().isValid()) {
        throwWhenOutOfMemory(query.lastError());
        m_error = errorText(query.lastError());
        return std::nullopt;
    }
    return models;
}

bool MarkStore::setPrinted(const QString &id)
{
    const QString *const values[] = { &id };
    return runKeptTexts(m_printFlag, QStringLiteral("Update Marking set print=1 where id=?"), values);
}

bool MarkStore::setIntroduced(const QString &id)
{
    const QString *const values[] = { &id };
    return runKeptTexts(m_introducedFlag, QStringLiteral("Update Marking set price='Да' where id=?"), values);
}

qsizetype MarkStore::setIntroduced(const QStringList &ids)
{
    std::array<const QString *, IdsPerStatement> values {};
    const bool inGroup = groupOpen(m_database.driver());
    for (qsizetype first = 0; first < ids.size(); first += IdsPerStatement) {
        const qsizetype count = std::min(IdsPerStatement, ids.size() - first);
        // A short list is filled up with its last id: the statement stays the same.
        for (qsizetype i = 0; i < IdsPerStatement; ++i)
            values[static_cast<size_t>(i)] = &ids[first + std::min(i, count - 1)];
        // Ids that follow one another up by one, as a grid read in table order gives them,
        // are the rows of their range: the engine walks it instead of looking each id up.
        const bool range = followOneAnother(std::span(ids).subspan(size_t(first), size_t(count)));
        const bool done = range
            ? runKeptTexts(m_introducedRange,
                QStringLiteral("Update Marking set price='Да' where id between ? and ?"),
                std::array { values.front(), values.back() }, Binding::RowIds)
            : runKeptTexts(m_introducedFlags, introducedListStatement(), values, Binding::RowIds);
        if (done)
            continue;
        // The failed statement took back its own writes and only them, unless the engine
        // rolled back the whole group. A lock stops the first id as well.
        const int primary = m_engineResult & 0xff;
        if ((inGroup && !groupOpen(m_database.driver())) || primary == SQLITE_BUSY
            || primary == SQLITE_LOCKED)
            return first;
        for (qsizetype i = first; i < first + count; ++i) {
            if (!setIntroduced(ids[i]))
                return i;
        }
    }
    return ids.size();
}

bool MarkStore::beginGroup()
{
    if (m_database.transaction())
        return true;
    m_error = errorText(m_database.lastError(), systemError(m_database.driver()));
    return false;
}

bool MarkStore::commitGroup()
{
    if (m_database.commit())
        return true;
    m_error = errorText(m_database.lastError(), systemError(m_database.driver()));
    m_database.rollback(); // a commit that failed may leave its transaction open
    return false;
}

void MarkStore::rollbackGroup()
{
    m_database.rollback();
}

void MarkStore::holdForGroupRun(bool held)
{
    // Only while held: a large sort kept in memory would take as much as its rows.
    QSqlQuery(m_database)
        .exec(
            held ? QStringLiteral("PRAGMA temp_store=MEMORY") : QStringLiteral("PRAGMA temp_store=DEFAULT"));
    sqlite3 *engine = engineOf(m_database.driver());
    if (!engine)
        return;
    sqlite3_wal_autocheckpoint(engine, held ? 0 : DefaultCheckpointPages);
    // What the hold kept back is copied now, as far as readers let it; a failure leaves it
    // for the next checkpoint.
    if (!held)
        sqlite3_wal_checkpoint_v2(engine, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

std::optional<QList<std::pair<QString, QString>>> MarkStore::modelBarcodePairs(
    const std::optional<QString> &model)
{
    QSqlQuery query(m_database);
    query.setForwardOnly(true);
    if (model) {
        query.prepare(
            QStringLiteral("SELECT model,barcode FROM Marking where model=? group by  model,barcode"));
        query.addBindValue(*model);
    } else {
        query.prepare(QStringLiteral("SELECT model,barcode FROM Marking group by  model,barcode"));
    }
    if (!exec(query))
        return std::nullopt;
    QList<std::pair<QString, QString>> pairs;
    while (query.next())
        pairs.append({ query.value(0).toString(), query.value(1).toString() });
    if (query.lastError().isValid()) {
        m_error = errorText(query.lastError());
        return std::nullopt;
    }
    return pairs;
}

bool MarkStore::setUnloaded(const std::optional<QString> &model)
{
    if (model)
        return runOnce(QStringLiteral("Update Marking set unload=1 where model=?"), { *model });
    return runOnce(QStringLiteral("Update Marking set unload=1"), {});
}

std::optional<qint64> MarkStore::attachedCount(const QString &goodId, const QString &objectId)
{
    if (!runKept(m_count,
            QStringLiteral(
                "SELECT count (id) FROM Marking where goodid=? and objectid=? group by goodid,objectid;"),
            { goodId, objectId }))
        return std::nullopt;
    const qint64 count = m_count.next() ? m_count.value(0).toLongLong() : 0;
    m_count.finish();
    return count;
}

bool MarkStore::writeBack(const QString &id, const QString &goodId, const QString &goodName,
    const QString &goodCode, const QString &objectId)
{
    if (!fitsColumn(goodId) || !fitsColumn(goodName) || !fitsColumn(goodCode) || !fitsColumn(objectId)) {
        m_error = TooLong;
        return false;
    }
    const QString goods[] = { notNull(goodId), notNull(goodName), notNull(goodCode), notNull(objectId) };
    const QString *const values[] = { &goods[0], &goods[1], &goods[2], &goods[3], &id };
    return runKeptTexts(m_writeBack,
        QStringLiteral("Update Marking set unload=1,goodid=?, goodname=?,goodcode=?,objectid=? where id=?"),
        values);
}

CommitBatch::CommitBatch(MarkStore &store, int rowsPerCommit)
    : m_store(store), m_rowsPerCommit(std::max(rowsPerCommit, 1))
{
    // Without a group each row's statement commits on its own.
    m_open = m_store.beginGroup();
}

CommitBatch::~CommitBatch()
{
    finish();
}

bool CommitBatch::rowDone()
{
    if (++m_pending < m_rowsPerCommit)
        return true;
    const bool committed = finish();
    m_open = m_store.beginGroup();
    return committed;
}

bool CommitBatch::finish()
{
    const bool committed = !m_open || m_store.commitGroup();
    if (committed)
        m_committed += m_pending;
    m_open = false;
    m_pending = 0;
    return committed;
}

} // namespace store
