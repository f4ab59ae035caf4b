#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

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
    // The values of several keys of one section at one reading of the file, each as
    // readString finds it; nothing for a missing key.
    QList<std::optional<QString>> readValues(const QString &section, const QStringList &keys) const;
    // A whole number other than 0 is on ("0x" reads hexadecimal), 0 is off, and
    // anything else, a missing key included, gives the default.
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;
    // The same rule on a value already read.
    static bool isOnText(const QString &text, bool defaultValue);

    // Throws common::Error("Unable to write to <path>") when the file cannot be written.
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeBool(const QString &section, const QString &key, bool value);
    // Several keys at one reading and one writing of the file, each as writeString would
    // put it, in the given order. The file changes whole or not at all.
    void writeStrings(const QString &section, const QList<std::pair<QString, QString>> &entries);

private:
    QStringList readLines() const;
    void writeLines(const QStringList &lines);

    QString m_path;
};

} // namespace common
