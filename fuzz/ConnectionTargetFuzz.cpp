#include "common/Base64.h"
#include "common/ProfileFile.h"
#include "common/SettingsRecord.h"
#include "fuzz/InputFile.h"
#include "microinvest/ConnectionTarget.h"

#include <QFile>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

// The connection fields of config.ini, as the settings read them, made into what the ODBC
// driver manager is opened with. Qt adds the user and password to that text, and two parsers
// read the result: the driver manager (unixODBC 2.3) picks the driver from it, then FreeTDS
// (1.3) takes its values. Both must read what the fields say: the FreeTDS driver, the host,
// its port, the database, the user and the password, and nothing more. A field that cannot
// be carried so must give an error, never some other text.
//
// Input: with the first byte even, the rest is four fields split at line breaks (server, user,
// password, database), written into config.ini in the settings' own form; with it odd, the
// rest is config.ini as it stands.

using Pairs = std::vector<std::pair<QString, QString>>;

namespace {

const QString DataSource = QStringLiteral("Warehouse");

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// One data source in an odbc.ini of the run's own, so that a server field can name it.
void useOwnDataSources()
{
    static const bool done = [] {
        const QString path = fuzzing::inputFolder() + QStringLiteral("odbc.ini");
        QFile ini(path);
        const QByteArray text
            = "[" + DataSource.toLatin1() + "]\nDriver = SQLite3\nDatabase = /nonexistent\n";
        if (!ini.open(QIODevice::WriteOnly) || ini.write(text) != text.size())
            __builtin_trap();
        qputenv("ODBCINI", QFile::encodeName(path));
        return true;
    }();
    (void)done;
}

QByteArray settingsFile(const QByteArray &fields)
{
    const QList<QByteArray> parts = fields.split('\n');
    QByteArray ini = "[settings]\r\n";
    const char *keys[] = { "LableFromat4", "LableFromat5", "LableFromat6", "LableFromat7" };
    for (qsizetype i = 0; i < 4 && i < parts.size(); ++i)
        ini += QByteArray(keys[i]) + '=' + common::EncodeBase64(QString::fromLatin1(parts[i])).toLatin1()
            + "\r\n";
    return ini;
}

// The driver manager's reading: a value in braces ends at the first "}" that is not doubled
// ("}}" stands for "}"); a later key replaces an earlier one of the same name.
Pairs driverManagerReading(const QByteArray &text)
{
    Pairs pairs;
    const char *p = text.constData();
    for (;;) {
        while (*p == ' ' || (*p >= '\t' && *p <= '\r') || *p == ';')
            ++p;
        const char *key = p;
        while (*p && *p != '=')
            ++p;
        if (!*p)
            break;
        const QString name = QString::fromLatin1(key, p - key);
        ++p;
        QByteArray value;
        if (*p == '{') {
            ++p;
            while (*p && (*p != '}' || p[1] == '}')) {
                if (*p == '}')
                    ++p;
                value += *p++;
            }
            if (*p == '}')
                ++p;
        } else {
            while (*p && *p != ';')
                value += *p++;
        }
        bool replaced = false;
        for (auto &pair : pairs)
            if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
                pair.second = QString::fromUtf8(value), replaced = true;
        if (!replaced)
            pairs.emplace_back(name, QString::fromUtf8(value));
    }
    return pairs;
}

// FreeTDS's reading: a value in braces ends at the first "};" or at the end of the text.
Pairs freeTdsReading(const QByteArray &text)
{
    Pairs pairs;
    const char *p = text.constData();
    const char *const end = p + text.size();
    while (p < end && *p) {
        while (p < end && *p == ';')
            ++p;
        const char *equals = static_cast<const char *>(memchr(p, '=', std::size_t(end - p)));
        if (!equals)
            break;
        while (p < equals && *p == ' ')
            ++p;
        const QString name = QString::fromLatin1(p, equals - p);
        p = equals + 1;
        const char *stop = nullptr;
        if (p < end && *p == '{') {
            ++p;
            for (stop = p; (stop = static_cast<const char *>(memchr(stop, '}', std::size_t(end - stop))));
                 ++stop)
                if (stop + 1 != end && stop[1] == ';')
                    break;
        } else {
            stop = static_cast<const char *>(memchr(p, ';', std::size_t(end - p)));
        }
        if (!stop)
            stop = end;
        pairs.emplace_back(name, QString::fromUtf8(p, stop - p));
        p = stop;
        if (p >= end)
            break;
        if (*p == '}')
            ++p;
        ++p;
    }
    return pairs;
}

std::optional<QString> valueOf(const Pairs &pairs, const QString &key)
{
    std::optional<QString> found;
    for (const auto &[name, value] : pairs)
        if (name.compare(key, Qt::CaseInsensitive) == 0) {
            check(!found); // no key twice
            found = value;
        }
    return found;
}

// The text Qt opens the driver manager with. The gateway gives Qt the database name, user and
// password, each value in the driver's form, and closes the last one with ";" (Qt counts the
// terminating NUL, which FreeTDS would read into it); Qt joins them.
QString qtConnectionText(const QString &databaseName, const QString &user, const QString &password)
{
    const std::optional<QString> userValue = microinvest::odbcValue(user);
    const std::optional<QString> passwordValue = microinvest::odbcValue(password);
    check(userValue && passwordValue);
    const QString db = user.isEmpty() && password.isEmpty() ? databaseName + QLatin1Char(';') : databaseName;
    QString text;
    if (db.contains(QStringLiteral(".dsn"), Qt::CaseInsensitive))
        text = QStringLiteral("FILEDSN=") + db;
    else if (db.contains(QStringLiteral("DRIVER="), Qt::CaseInsensitive)
        || db.contains(QStringLiteral("SERVER="), Qt::CaseInsensitive))
        text = db;
    else
        text = QStringLiteral("DSN=") + db;
    if (!user.isEmpty())
        text += QStringLiteral(";UID=") + *userValue + (password.isEmpty() ? QStringLiteral(";") : QString());
    if (!password.isEmpty())
        text += QStringLiteral(";PWD=") + *passwordValue + QLatin1Char(';');
    return text;
}

// Host and port the server field names, as the target description says.
std::pair<QString, std::optional<QString>> hostAndPort(const QString &server)
{
    if (server.contains(QLatin1Char('\\')))
        return { server, std::nullopt };
    const qsizetype comma = server.indexOf(QLatin1Char(','));
    if (comma < 0)
        return { server, QStringLiteral("1433") };
    return { server.left(comma).trimmed(), QString::number(server.mid(comma + 1).trimmed().toInt()) };
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    useOwnDataSources();
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QByteArray ini = (data[0] & 1) ? rest : settingsFile(rest);
    if (fuzzing::writeInputFile(common::SettingsRecord::FileName,
            reinterpret_cast<const uint8_t *>(ini.constData()), std::size_t(ini.size()))
            .isEmpty())
        return 0;
    const std::optional<common::SettingsRecord> record = common::SettingsRecord::read(fuzzing::inputFolder());
    check(record.has_value());
    using common::Setting;
    const microinvest::ConnectionFields fields { record->text(Setting::SqlServer),
        record->text(Setting::SqlUser), record->text(Setting::SqlPassword),
        record->text(Setting::SqlDatabase) };
    if (!(data[0] & 1)) {
        // The fields come back from config.ini as they went in, where the file can hold them.
        const QList<QByteArray> parts = rest.split('\n');
        const QString *read[] = { &fields.server, &fields.user, &fields.password, &fields.database };
        for (qsizetype i = 0; i < 4; ++i) {
            const QString written = i < parts.size() ? QString::fromLatin1(parts[i]) : QString();
            if (common::EncodeBase64(written).size() <= common::ProfileFile::MaxValueLength)
                check(*read[i] == written);
        }
    }

    const microinvest::ConnectionTarget target = microinvest::connectionTarget(fields);
    check(target.databaseName.isEmpty() != target.error.isEmpty());
    const QString server = fields.server.trimmed();
    const bool namesDataSource = server.compare(DataSource, Qt::CaseInsensitive) == 0;
    if (target.databaseName == DataSource) {
        check(namesDataSource);
        return 0;
    }
    check(!namesDataSource);
    if (target.databaseName.isEmpty() || !microinvest::odbcValue(fields.user)
        || !microinvest::odbcValue(fields.password))
        return 0; // refused here, or by the gateway before it connects

    // Qt hands the text over with its terminating NUL.
    const QByteArray text
        = qtConnectionText(target.databaseName, fields.user, fields.password).toUtf8() + '\0';
    const Pairs manager = driverManagerReading(text);
    check(valueOf(manager, QStringLiteral("DRIVER")) == QStringLiteral("FreeTDS"));
    const QStringList known { "DRIVER", "SERVER", "PORT", "DATABASE", "TDS_Version", "ClientCharset", "UID",
        "PWD" };
    for (const auto &[name, value] : manager)
        check(known.contains(name, Qt::CaseInsensitive));

    const Pairs driver = freeTdsReading(text);
    for (const auto &[name, value] : driver)
        check(known.contains(name, Qt::CaseInsensitive));
    const auto [host, port] = hostAndPort(server);
    check(valueOf(driver, QStringLiteral("DRIVER")) == QStringLiteral("FreeTDS"));
    check(valueOf(driver, QStringLiteral("SERVER")) == host);
    check(valueOf(driver, QStringLiteral("PORT")) == port);
    check(valueOf(driver, QStringLiteral("DATABASE")) == fields.database);
    check(valueOf(driver, QStringLiteral("UID"))
        == (fields.user.isEmpty() ? std::nullopt : std::optional(fields.user)));
    check(valueOf(driver, QStringLiteral("PWD"))
        == (fields.password.isEmpty() ? std::nullopt : std::optional(fields.password)));
    return 0;
}
