/*
 * Tests SettingsRecord's round trip through config.ini in a TempExeFolder. read() gives no record
 * without the file, reads keys only from the [settings] section, and returns empty text for
 * missing values, or "0" for switches. write() emits only the settings that were set, in a fixed
 * key order, with CRLF line ends. A value the file's code page can't hold is reported by
 * unstorable() and makes write() throw common::Error, leaving the existing file as it was.
 */
#include "common/SettingsRecord.h"

#include "common/Error.h"

#include "TempExeFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using common::Setting;
using common::SettingsRecord;

namespace {

// Returns the raw bytes of config.ini, or an empty array when it can't be opened, so an exact
// comparison fails instead of the test crashing.
QByteArray configOf(const TempExeFolder &folder)
{
    QFile file(folder.file("config.ini"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(SettingsRecord, NoFileIsNoRecord)
{
    TempExeFolder folder;
    EXPECT_FALSE(SettingsRecord::read(folder.path()).has_value());
}

TEST(SettingsRecord, ReadsEachFormAndFallsBackToTheDefaults)
{
    TempExeFolder folder;
    // The first key is lower case while write() produces mixed case, so key lookup must ignore
    // case; LableFromat11 sits under [other] and must not be picked up.
    folder.writeFile("config.ini",
        "[settings]\r\nlablefromat=Mw==\r\nLableFromat1=\"TGFiZWwgcHJpbnRlcg==\"\r\nLableFromat2=0x10\r\n"
        "LableFromat8=yes\r\nLableFromat12=001,007\r\nLableFromat10=5\r\n[other]\r\nLableFromat11=1\r\n");
    const std::optional<SettingsRecord> record = SettingsRecord::read(folder.path());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->text(Setting::LabelFormat), "3");
    EXPECT_EQ(record->text(Setting::Printer), "Label printer");
    EXPECT_EQ(record->text(Setting::PauseMinutes), ""); // no Base64 text
    EXPECT_EQ(record->text(Setting::GroupCodes), "001,007");
    EXPECT_EQ(record->text(Setting::GroupTreeShown), "");
    // Switches: the text as the file holds it, "0" when missing; on by the whole-number rule.
    EXPECT_EQ(record->text(Setting::MicroinvestOn), "0x10");
    EXPECT_TRUE(record->isOn(Setting::MicroinvestOn));
    EXPECT_EQ(record->text(Setting::RollControl), "yes");
    EXPECT_FALSE(record->isOn(Setting::RollControl));
    EXPECT_EQ(record->text(Setting::ModelBeforeNumber), "0"); // only in another section
    EXPECT_FALSE(record->isOn(Setting::ModelBeforeNumber));
    EXPECT_EQ(record->text(Setting::SqlServer), "");
}

TEST(SettingsRecord, WritesOnlyWhatWasSetInTheTablesOrderAndReadsItBack)
{
    TempExeFolder folder;
    SettingsRecord record;
    // The settings are set in an order other than the file's; the expected bytes still list
    // LableFromat, 1, 8, 10, 13.
    record.setText(Setting::GroupTreeShown, "1");
    record.setText(Setting::PauseMinutes, "x");
    // setOn stores the switch as "1", as the expected LableFromat8=1 shows.
    record.setOn(Setting::RollControl, true);
    record.setText(Setting::LabelFormat, "7");
    record.setText(Setting::Printer, QStringLiteral("Büro")); // Latin-1: one byte each
    EXPECT_FALSE(record.unstorable());
    EXPECT_TRUE(record.write(folder.path()));
    // Only the five set keys appear, with no other section and CRLF after each line; LableFromat8
    // and LableFromat13 hold plain text, the others Base64.
    EXPECT_EQ(configOf(folder),
        "[settings]\r\nLableFromat=Nw==\r\nLableFromat1=Qvxybw==\r\nLableFromat8=1\r\nLableFromat10=eA==\r\n"
        "LableFromat13=1\r\n");
    const std::optional<SettingsRecord> back = SettingsRecord::read(folder.path());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->text(Setting::LabelFormat), "7");
    EXPECT_EQ(back->text(Setting::PauseMinutes), "x");
    EXPECT_TRUE(back->isOn(Setting::RollControl));
    EXPECT_EQ(back->text(Setting::Printer), QStringLiteral("Büro"));
}

TEST(SettingsRecord, AValueTheCodecCannotHoldIsNeverWritten)
{
    TempExeFolder folder;
    // This earlier content must survive the failed write below.
    folder.writeFile("config.ini", "[settings]\r\nLableFromat5=c2E=\r\n");
    SettingsRecord record;
    // Group codes are plain text in the file's code page, which holds Cyrillic.
    record.setText(Setting::GroupCodes, QStringLiteral("00Я"));
    record.setText(Setting::SqlUser, QStringLiteral("sa"));
    EXPECT_FALSE(record.unstorable());
    record.setText(Setting::SqlDatabase, QStringLiteral("База"));
    record.setText(Setting::SqlUser, QStringLiteral("Пользователь1"));
    // The first in the file's order.
    EXPECT_EQ(record.unstorable(), Setting::SqlUser);
    // write() throws rather than returning false, and the byte comparison that follows shows the
    // file was not touched.
    EXPECT_THROW(record.write(folder.path()), common::Error);
    EXPECT_EQ(configOf(folder), "[settings]\r\nLableFromat5=c2E=\r\n");
    // Set again to a text it holds, the value is written.
    record.setText(Setting::SqlUser, QStringLiteral("sa"));
    record.setText(Setting::SqlDatabase, QStringLiteral("shop"));
    EXPECT_FALSE(record.unstorable());
    EXPECT_TRUE(record.write(folder.path()));
    // Cyrillic in the group codes survives the round trip through the file's code page.
    EXPECT_EQ(SettingsRecord::read(folder.path())->text(Setting::GroupCodes), QStringLiteral("00Я"));
}

TEST(SettingsRecord, AFileThatCannotBeWrittenRaisesTheWriteError)
{
    TempExeFolder folder;
    // A directory named config.ini can't be opened as a file, which drives write() into its error
    // path.
    ASSERT_TRUE(QDir().mkdir(folder.file("config.ini")));
    SettingsRecord record;
    record.setText(Setting::LabelFormat, "1");
    try {
        record.write(folder.path());
        FAIL() << "no error";
    } catch (const common::Error &e) {
        // The message carries the full path that folder.file builds.
        EXPECT_EQ(e.message(), "Unable to write to " + folder.file("config.ini"));
    }
}
