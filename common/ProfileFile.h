#pragma once

#include <QString>
#include <QStringList>

namespace common {

// A Windows profile (INI) file as the platform's profile functions read and write it:
// CR LF lines, text in the operators' ANSI code page (Windows-1251), keys and sections
// found without regard to case, a key's line replaced in place, a missing key appended
// to its section. Every write goes to disk at once. QSettings keeps none of these rules.
class ProfileFile {
public:
    static constexpr int MaxValueLength = 2047;

    explicit ProfileFile(QString path);

    const QString &path() const { return m_path; }
    bool exists() const;

    // The stored value, trimmed and cut at 2047 characters; the default when the key is missing.
    QString readString(const QString &section, const QString &key, const QString &defaultValue) const;
    // A whole number other than 0 is on ("0x" reads hexadecimal), 0 is off, and
    // anything else, a missing key included, gives the default.
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;

    // Throws platform::Error("Unable to write to <path>") when the file cannot be written.
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeBool(const QString &section, const QString &key, bool value);

private:
    QStringList readLines() const;
    void writeLines(const QStringList &lines);

    QString m_path;
};

} // namespace common
