#include "common/ProfileFile.h"

#include "common/Error.h"
#include "common/TextCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

namespace common {
namespace {

bool isSectionLine(const QString &line, QString *name)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return false;
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    if (close < 0)
        return false;
    *name = t.mid(1, close - 1).trimmed();
    return true;
}

// The key of a "key=value" line, or a null string for other lines.
QString keyOf(const QString &line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0 || line.trimmed().startsWith(QLatin1Char(';')))
        return {};
    return line.left(eq).trimmed();
}

QString unquoted(QString value)
{
    value = value.trimmed();
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            value = value.mid(1, value.size() - 2);
    }
    return value;
}

// Lines of a section: [begin, end) after its header, end at the next header.
struct SectionSpan {
    qsizetype header = -1;
    qsizetype end = -1;
};

SectionSpan findSection(const QStringList &lines, const QString &section)
{
    SectionSpan span;
    QString name;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!isSectionLine(lines[i], &name))
            continue;
        if (span.header >= 0) {
            span.end = i;
            return span;
        }
        if (name.compare(section, Qt::CaseInsensitive) == 0)
            span.header = i;
    }
    if (span.header >= 0)
        span.end = lines.size();
    return span;
}

bool parseWholeNumber(const QString &text, qlonglong *value)
{
    QString t = text.trimmed();
    bool ok = false;
    bool negative = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.front() == QLatin1Char('-');
        t.remove(0, 1);
    }
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        *value = t.mid(2).toLongLong(&ok, 16);
    else if (!t.isEmpty() && t.front().isDigit())
        *value = t.toLongLong(&ok, 10);
    if (ok && negative)
        *value = -*value;
    return ok;
}

} // namespace

ProfileFile::ProfileFile(QString path) : m_path(std::move(path)) { }

bool ProfileFile::exists() const
{
    return QFileInfo::exists(m_path);
}

QStringList ProfileFile::readLines() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return splitLines(decodeAnsi(file.readAll()));
}

void ProfileFile::writeLines(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += encodeAnsi(line) + "\r\n";
    // Always through a new file that replaces the old one: a write cut short (a full disk)
    // must never leave the only copy truncated, so where no new file can be made beside
    // it, the write fails and the old file stays.
    QSaveFile file(m_path);
    // flush() before commit(): a buffered write that runs out of room fails only there.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()
        || !file.commit())
        throw common::Error(QStringLiteral("Unable to write to %1").arg(m_path));
}

QList<std::optional<QString>> ProfileFile::readValues(const QString &section, const QStringList &keys) const
{
    QList<std::optional<QString>> values(keys.size());
    const QStringList lines = readLines();
    const SectionSpan span = findSection(lines, section);
    if (span.header < 0)
        return values;
    // One pass over the section, however many keys are asked for: the first line of a key counts.
    QHash<QString, QList<qsizetype>> wanted;
    for (qsizetype k = 0; k < keys.size(); ++k)
        wanted[keys[k].toCaseFolded()].append(k);
    for (qsizetype i = span.header + 1; i < span.end && !wanted.isEmpty(); ++i) {
        const QString key = keyOf(lines[i]);
        if (key.isNull())
            continue;
        const auto found = wanted.constFind(key.toCaseFolded());
        if (found == wanted.constEnd())
            continue;
        const QString value
            = unquoted(lines[i].mid(lines[i].indexOf(QLatin1Char('=')) + 1)).left(MaxValueLength);
        for (const qsizetype k : *found)
            values[k] = value;
        wanted.erase(found);
    }
    return values;
}

QString ProfileFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    return readValues(section, { key }).front().value_or(defaultValue).left(MaxValueLength);
}

bool ProfileFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    return isOnText(readString(section, key, QString()), defaultValue);
}

bool ProfileFile::isOnText(const QString &text, bool defaultValue)
{
    qlonglong number = 0;
    if (!parseWholeNumber(text, &number))
        return defaultValue;
    return number != 0;
}

void ProfileFile::writeString(const QString &section, const QString &key, const QString &value)
{
    writeStrings(section, { { key, value } });
}

void ProfileFile::writeStrings(const QString &section, const QList<std::pair<QString, QString>> &entries)
{
    QStringList lines = readLines();
    SectionSpan span = findSection(lines, section);
    if (span.header < 0) {
        lines << QLatin1Char('[') + section + QLatin1Char(']');
        span = { lines.size() - 1, lines.size() };
    }
    // Where each key of the section stands (its first line), found in one pass. New keys go
    // after the section's last line that is not blank, so that blank lines before the next
    // section stay where they are.
    QHash<QString, qsizetype> keyLines;
    qsizetype lastLine = span.header;
    for (qsizetype i = span.header + 1; i < span.end; ++i) {
        if (lines[i].trimmed().isEmpty())
            continue;
        lastLine = i;
        const QString k = keyOf(lines[i]);
        if (!k.isNull() && !keyLines.contains(k.toCaseFolded()))
            keyLines.insert(k.toCaseFolded(), i);
    }
    QStringList added;
    QHash<QString, qsizetype> addedLines;
    for (const auto &[key, value] : entries) {
        const QString folded = key.toCaseFolded();
        if (const auto found = keyLines.constFind(folded); found != keyLines.constEnd()) {
            // The key keeps its spelling in the file; only the value changes.
            QString &line = lines[*found];
            line = keyOf(line) + QLatin1Char('=') + value;
        } else if (const auto again = addedLines.constFind(folded); again != addedLines.constEnd()) {
            added[*again] = keyOf(added[*again]) + QLatin1Char('=') + value;
        } else {
            addedLines.insert(folded, added.size());
            added << key + QLatin1Char('=') + value;
        }
    }
    for (qsizetype i = 0; i < added.size(); ++i)
        lines.insert(lastLine + 1 + i, added[i]);
    writeLines(lines);
}

void ProfileFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace common
