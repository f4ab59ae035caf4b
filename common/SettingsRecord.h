#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace common {

// The settings config.ini keeps for the screens.
enum class Setting {
    LabelFormat, // index "0".."7", "-1" for none
    Printer,
    MicroinvestOn, // switch
    RollControl, // switch
    ModelBeforeNumber, // switch
    SqlServer,
    SqlUser,
    SqlPassword, // written empty: the password goes to the credential store
    SqlDatabase,
    LabelsPerRoll,
    PauseMinutes,
    GroupCodes, // checked goods groups, "," between them; "-" when the tree is hidden
    GroupTreeShown, // "1" or "0"
};
inline constexpr int SettingCount = 13;

// One record of config.ini: each setting's key, its form in the file (Base64 or plain) and its
// default are in one table, in the order the save writes them. Reading takes the file once;
// writing replaces or appends each key in place, in that order, as the profile file does.
class SettingsRecord {
public:
    static const QString FileName; // "config.ini"
    static const QString Section; // "settings"

    // Folder (with its trailing separator) + "config.ini".
    static QString path(const QString &folder);
    // The settings of config.ini in the folder; nothing when the folder holds no such file.
    static std::optional<SettingsRecord> read(const QString &folder);

    // An empty record: nothing set, every setting at its default.
    SettingsRecord() = default;

    // The setting as the screens take it: decoded when the file keeps it in Base64, its
    // default when the file has no such key. Switches read as the file holds them ("1").
    QString text(Setting setting) const;
    // A switch by the profile file's rule: a whole number other than 0 is on; 0, any other
    // text and a missing key are off.
    bool isOn(Setting setting) const;
    // The SQL Server password: the credential store's, else the Base64 value that older
    // versions kept in the file. Asks the credential store.
    QString sqlServerPassword() const;

    // Values for the next write; a setting never set keeps what the file has.
    void setText(Setting setting, const QString &value);
    // The checked goods groups' codes, "," between them. A code that holdsGroupCode()
    // refuses makes the setting unstorable().
    void setGroupCodes(const QStringList &codes);
    // Whether a goods-group code comes back whole from the saved list wherever it stands in
    // it, both to the export screen, which splits the list at ",", and to the settings screen,
    // which reads it as a delimited list (settings::delimitedItems).
    static bool holdsGroupCode(const QString &code);
    // The first setting, in the table's order, whose value the file cannot hold: a character
    // above U+00FF in a Base64 setting, a group code that holdsGroupCode() refuses. Nothing
    // when every value can be written.
    std::optional<Setting> unstorable() const;
    void setOn(Setting setting, bool on);
    // The password to keep in the credential store; the file's key is emptied at the write.
    void setSqlServerPassword(const QString &password);

    // Writes every set value into config.ini of the folder, in place, in the table's order,
    // at one writing of the file. Throws common::Error "Unable to write to <path>" when the
    // file cannot be written, and before writing anything when a value is unstorable(); the
    // file then stays as it was and the credential store is not asked.
    // After the file, the credential store takes a new password or loses the one it holds
    // when the password was emptied. False when a password could not go to the credential
    // store and is kept for this run only.
    bool write(const QString &folder) const;

private:
    // Each setting as the file holds it (Base64 where the table says so).
    std::array<std::optional<QString>, SettingCount> m_stored;
    std::array<bool, SettingCount> m_unstorable {};
    std::optional<QString> m_newPassword;
};

} // namespace common
