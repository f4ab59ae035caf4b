#include "common/SettingsRecord.h"

#include "common/Base64.h"
#include "common/Error.h"
#include "common/PasswordStore.h"
#include "common/ProfileFile.h"
#include "common/TextCodec.h"

#include <QFileInfo>

#include <algorithm>

namespace common {
namespace {

enum class Form {
    Base64, // the codec's text
    Plain, // as it stands
    Switch, // "1" or "0"
};

struct Entry {
    Setting setting;
    const char *key;
    Form form;
    const char *defaultValue; // as the file would hold it
};

// The names are the file's own; the misspelling "Lable" stays. Rows in the save's order.
constexpr Entry Table[] = {
    { Setting::LabelFormat, "LableFromat", Form::Base64, "" },
    { Setting::Printer, "LableFromat1", Form::Base64, "" },
    { Setting::MicroinvestOn, "LableFromat2", Form::Switch, "0" },
    { Setting::RollControl, "LableFromat8", Form::Switch, "0" },
    { Setting::ModelBeforeNumber, "LableFromat11", Form::Switch, "0" },
    { Setting::SqlServer, "LableFromat4", Form::Base64, "" },
    { Setting::SqlUser, "LableFromat5", Form::Base64, "" },
    { Setting::SqlPassword, "LableFromat6", Form::Base64, "" },
    { Setting::SqlDatabase, "LableFromat7", Form::Base64, "" },
    { Setting::LabelsPerRoll, "LableFromat9", Form::Base64, "" },
    { Setting::PauseMinutes, "LableFromat10", Form::Base64, "" },
    { Setting::GroupCodes, "LableFromat12", Form::Plain, "" },
    { Setting::GroupTreeShown, "LableFromat13", Form::Plain, "" },
};
static_assert(std::size(Table) == SettingCount);

const Entry &entryOf(Setting setting)
{
    for (const Entry &entry : Table) {
        if (entry.setting == setting)
            return entry;
    }
    Q_UNREACHABLE();
}

int indexOf(Setting setting)
{
    return static_cast<int>(&entryOf(setting) - Table);
}

QString keyOf(const Entry &entry)
{
    return QString::fromLatin1(entry.key);
}

} // namespace

const QString SettingsRecord::FileName = QStringLiteral("config.ini");
const QString SettingsRecord::Section = QStringLiteral("settings");

QString SettingsRecord::path(const QString &folder)
{
    return folder + FileName;
}

std::optional<SettingsRecord> SettingsRecord::read(const QString &folder)
{
    const ProfileFile file(path(folder));
    if (!file.exists())
        return std::nullopt;
    QStringList keys;
    for (const Entry &entry : Table)
        keys << keyOf(entry);
    const QList<std::optional<QString>> values = file.readValues(Section, keys);
    SettingsRecord record;
    for (int i = 0; i < SettingCount; ++i)
        record.m_stored[size_t(i)] = values[i];
    return record;
}

QString SettingsRecord::text(Setting setting) const
{
    const Entry &entry = entryOf(setting);
    const QString stored
        = m_stored[size_t(indexOf(setting))].value_or(QString::fromLatin1(entry.defaultValue));
    return entry.form == Form::Base64 ? DecodeBase64(stored) : stored;
}

bool SettingsRecord::isOn(Setting setting) const
{
    const std::optional<QString> &stored = m_stored[size_t(indexOf(setting))];
    return ProfileFile::isOnText(stored.value_or(QString()), false);
}

QString SettingsRecord::sqlServerPassword() const
{
    if (const std::optional<QString> kept = readStoredPassword())
        return *kept;
    return text(Setting::SqlPassword);
}

void SettingsRecord::setText(Setting setting, const QString &value)
{
    const Entry &entry = entryOf(setting);
    const auto index = size_t(indexOf(setting));
    m_stored[index] = entry.form == Form::Base64 ? EncodeBase64(value) : value;
    m_unstorable[index] = entry.form == Form::Base64 && !holdsEveryCharacter(value);
}

void SettingsRecord::setGroupCodes(const QStringList &codes)
{
    setText(Setting::GroupCodes, codes.join(QLatin1Char(',')));
    m_unstorable[size_t(indexOf(Setting::GroupCodes))]
        = !std::all_of(codes.begin(), codes.end(), holdsGroupCode);
}

bool SettingsRecord::holdsGroupCode(const QString &code)
{
    // CR and LF would end the file's line, and the code page writes a substitute byte for a
    // character it lacks. On reading, "," separates codes; so do blanks and control characters
    // for the settings screen, which also ends the list at a NUL.
    for (const QChar c : code) {
        if (c.unicode() <= u' ' || c == QLatin1Char(','))
            return false;
    }
    if (code.isEmpty())
        return true;
    // The file's reading trims the value and drops quotes around it: the list's first and
    // last codes lose them. The settings screen takes a leading double quote for a quoted item.
    auto atEdge = [](QChar c) { return c.isSpace() || c == QLatin1Char('"') || c == QLatin1Char('\''); };
    if (atEdge(code.front()) || atEdge(code.back()))
        return false;
    return holdsAnsi(code);
}

std::optional<Setting> SettingsRecord::unstorable() const
{
    for (const Entry &entry : Table) {
        if (m_unstorable[size_t(&entry - Table)])
            return entry.setting;
    }
    return std::nullopt;
}

void SettingsRecord::setOn(Setting setting, bool on)
{
    setText(setting, on ? QStringLiteral("1") : QStringLiteral("0"));
}

void SettingsRecord::setSqlServerPassword(const QString &password)
{
    m_newPassword = password;
    setText(Setting::SqlPassword, QString());
}

bool SettingsRecord::write(const QString &folder) const
{
    // A value the file would not give back as it was (the codec writes "?" for what it cannot
    // hold, a group code may split the line or the list) is never written.
    if (const std::optional<Setting> refused = unstorable())
        throw common::Error(
            QStringLiteral("Значение %1 нельзя сохранить в %2").arg(keyOf(entryOf(*refused)), path(folder)));
    QList<std::pair<QString, QString>> entries;
    for (const Entry &entry : Table) {
        if (const std::optional<QString> &stored = m_stored[size_t(&entry - Table)])
            entries.append({ keyOf(entry), *stored });
    }
    if (!entries.isEmpty())
        ProfileFile(path(folder)).writeStrings(Section, entries);
    // The credential store may stop for a prompt of its own: it is asked only once the file
    // is whole, and only when there is a password to keep or one to remove.
    if (!m_newPassword)
        return true;
    if (m_newPassword->isEmpty()) {
        removeStoredPassword();
        return true;
    }
    return storePassword(*m_newPassword);
}

} // namespace common
