/*
 * Tests common::ProfileFile, which reads and writes keys in the sections of an INI-style file in a
 * temporary folder. Writes keep all other lines and comments and replace a key's line in place. A
 * missing key is appended after its section's last non-empty line, and a missing section is added
 * at the end, all with CRLF line endings. Section and key names match regardless of case. Reads
 * trim spaces, strip one pair of matching quotes, cut values to 2047 characters and fall back to a
 * default. Writes blocked by a folder in the file's place, a size cap or a folder that takes no
 * new file must raise common::Error and leave the file as it was.
 */
#include "common/ProfileFile.h"
#include "common/Error.h"

#include "FileSizeLimit.h"
#include "TempExeFolder.h"
#include "UnprivilegedFileAccess.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using common::ProfileFile;

namespace {
QByteArray contentOf(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}
const QString S = QStringLiteral("settings");
} // namespace

TEST(ProfileFile, NewFileGetsOneSectionWithKeysInWritingOrderAndCrLf)
{
    TempExeFolder folder;
    ProfileFile ini(folder.file("config.ini"));
    EXPECT_FALSE(ini.exists());
    ini.writeString(S, "LableFromat", "LTE=");
    ini.writeBool(S, "LableFromat2", true);
    ini.writeBool(S, "LableFromat8", false);
    // An empty value still writes the key, with nothing after the equals sign.
    ini.writeString(S, "LableFromat12", "");
    EXPECT_EQ(contentOf(ini.path()),
        "[settings]\r\nLableFromat=LTE=\r\nLableFromat2=1\r\nLableFromat8=0\r\nLableFromat12=\r\n");
}

TEST(ProfileFile, ReplacesLinesInPlaceAndAppendsMissingKeysToTheSection)
{
    TempExeFolder folder;
    folder.writeFile("config.ini",
        "; kept\r\n[other]\r\nx=1\r\n[Settings]\r\nB=2\r\n A = 1\r\n; note\r\n\r\n\r\n"
        "[tail]\r\nz=9\r\n[last]\r\n\r\n");
    ProfileFile ini(folder.file("config.ini"));
    // The key keeps the file's spelling, A, and loses the spaces around it. The value may itself
    // hold '=', since reads split at the first one.
    ini.writeString(S, "a", "one=1");
    ini.writeString(S, "C", "3");
    // LAST finds [last] regardless of case, and the key goes right under the header, ahead of the
    // trailing blank line.
    ini.writeString("LAST", "k", "v");
    EXPECT_EQ(contentOf(ini.path()),
        "; kept\r\n[other]\r\nx=1\r\n[Settings]\r\nB=2\r\nA=one=1\r\n; note\r\nC=3\r\n\r\n\r\n"
        "[tail]\r\nz=9\r\n[last]\r\nk=v\r\n\r\n");
    EXPECT_EQ(ini.readString(S, "b", "d"), "2");
    EXPECT_EQ(ini.readString(S, "A", "d"), "one=1");
    EXPECT_EQ(ini.readString("tail", "z", "d"), "9");
}

TEST(ProfileFile, ReadsStringsWithDefaultsAndCutsLongValues)
{
    TempExeFolder folder;
    const QByteArray longValue(3000, 'x');
    folder.writeFile("config.ini",
        "[settings]\r\nk1= spaced \r\nk2=\r\nlong=" + longValue
            + "\r\nru=\xcf\xf0\xe8\r\n"
              "b64=LTE=\r\nq1=\" a b \"\r\nq2='x'\r\nq3=\"x\r\nnovalue\r\n");
    ProfileFile ini(folder.file("config.ini"));
    EXPECT_EQ(ini.readString(S, "k1", "d"), "spaced");
    EXPECT_EQ(ini.readString(S, "k2", "d"), "");
    EXPECT_EQ(ini.readString(S, "B64", "d"), "LTE=");
    EXPECT_EQ(ini.readString(S, "q1", "d"), " a b ");
    EXPECT_EQ(ini.readString(S, "q2", "d"), "x");
    // Quotes are stripped only in matching pairs, so q3's lone quote stays. A line with no '='
    // reads as a missing key.
    EXPECT_EQ(ini.readString(S, "q3", "d"), "\"x");
    EXPECT_EQ(ini.readString(S, "novalue", "d"), "d");
    EXPECT_EQ(ini.readString(S, "missing", "d"), "d");
    // The 3000-character value comes back cut to 2047.
    EXPECT_EQ(ini.readString(S, "long", "d").size(), 2047);
    EXPECT_EQ(ini.readString(S, "ru", "d"), QStringLiteral("При"));
    // A file that does not exist reads as if every key were missing.
    EXPECT_EQ(ProfileFile(folder.file("none.ini")).readString(S, "k1", "d"), "d");
}

TEST(ProfileFile, ReadsSwitchesByTheWholeNumberRule)
{
    TempExeFolder folder;
    folder.writeFile("config.ini",
        "[settings]\r\none=1\r\nzero=0\r\ntwo=2\r\nyes=yes\r\nhex=0x10\r\nhexzero=0x0\r\nneg=-1\r\nempty="
        "\r\n");
    ProfileFile ini(folder.file("config.ini"));
    const struct {
        const char *key;
        bool defaultValue;
        bool expected;
    } cases[] = {
        { "one", false, true },
        { "zero", true, false },
        { "two", false, true },
        { "yes", false, false },
        { "yes", true, true },
        { "hex", false, true },
        { "hexzero", true, false },
        { "neg", false, true },
        { "empty", true, true },
        { "missing", false, false },
        { "missing", true, true },
    };
    // The value is read as a whole number, with hex accepted: nonzero gives true, and 0 or 0x0
    // gives false. "yes" gives back the default either way, and an empty value read with default
    // true gives true.
    for (const auto &c : cases)
        EXPECT_EQ(ini.readBool(S, c.key, c.defaultValue), c.expected)
            << c.key << " default " << c.defaultValue;
}

TEST(ProfileFile, AFileThatCannotBeWrittenRaisesTheWriteError)
{
    TempExeFolder folder;
    // A folder in the file's place cannot be written, not even by root.
    QDir().mkpath(folder.file("config.ini"));
    ProfileFile ini(folder.file("config.ini"));
    try {
        ini.writeString(S, "k", "v");
        FAIL() << "no error";
    } catch (const common::Error &e) {
        EXPECT_EQ(e.message(), "Unable to write to " + folder.file("config.ini"));
    }
}

TEST(ProfileFile, AWriteThatRunsOutOfRoomFailsAndLeavesTheFileAsItWas)
{
    TempExeFolder folder;
    folder.writeFile("config.ini", "[settings]\r\nA=1\r\n");
    ProfileFile ini(folder.file("config.ini"));

    bool failed = false;
    try {
        // The file may grow to only 64 bytes, so the 200-character value cannot fit; the original
        // content must remain intact afterwards.
        FileSizeLimit fullDisk(64);
        ini.writeString(S, "B", QString(200, 'x'));
    } catch (const common::Error &) {
        failed = true;
    }

    EXPECT_TRUE(failed);
    EXPECT_EQ(contentOf(ini.path()), "[settings]\r\nA=1\r\n");
}

TEST(ProfileFile, WhereNoNewFileCanBeMadeBesideItTheWriteFailsAndTheFileStays)
{
    TempExeFolder folder;
    folder.writeFile("config.ini", "[settings]\r\nA=1\r\n");
    const QString path = folder.file("config.ini");
    // The file itself may be written; its folder takes no new file.
    const QFile::Permissions readable = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    const QFile::Permissions enterable = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    const QFile::Permissions writable = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    ASSERT_TRUE(QFile::setPermissions(path, readable | writable));
    ASSERT_TRUE(QFile::setPermissions(folder.path(), readable | enterable));
    ProfileFile ini(path);

    QString error;
    {
        UnprivilegedFileAccess nobody;
        FileSizeLimit fullDisk(64);
        try {
            ini.writeString(S, "B", QString(200, 'x'));
        } catch (const common::Error &e) {
            error = e.message();
        }
    }
    // The owner's write bit is given back so that the folder's contents can be removed later.
    QFile::setPermissions(folder.path(), readable | enterable | QFile::WriteOwner);

    EXPECT_EQ(error, "Unable to write to " + path);
    EXPECT_EQ(contentOf(path), "[settings]\r\nA=1\r\n");
}

TEST(ProfileFile, SeveralKeysAtOneWritingLandAsOneByOneAndAFailedWritingChangesNothing)
{
    TempExeFolder folder;
    const QList<std::pair<QString, QString>> entries
        = { { "a", "x" }, { "C", "3" }, { "b", "y" }, { "c", "4" }, { "D", "" } };
    const struct {
        const char *name;
        QByteArray before;
        QByteArray after;
    } cases[] = {
        { "section present", "[settings]\r\nB=2\r\n A = 1\r\n; note\r\n\r\n[tail]\r\nz=9\r\n",
            "[settings]\r\nB=y\r\nA=x\r\n; note\r\nC=4\r\nD=\r\n\r\n[tail]\r\nz=9\r\n" },
        { "section missing", "[tail]\r\nz=9\r\n",
            "[tail]\r\nz=9\r\n[settings]\r\na=x\r\nC=4\r\nb=y\r\nD=\r\n" },
        { "no file", {}, "[settings]\r\na=x\r\nC=4\r\nb=y\r\nD=\r\n" },
    };
    for (const auto &c : cases) {
        QFile::remove(folder.file("one.ini"));
        QFile::remove(folder.file("all.ini"));
        if (!c.before.isNull()) {
            folder.writeFile("one.ini", c.before);
            folder.writeFile("all.ini", c.before);
        }
        ProfileFile one(folder.file("one.ini"));
        for (const auto &[key, value] : entries)
            one.writeString(S, key, value);
        ProfileFile all(folder.file("all.ini"));
        // One writeStrings call must leave the same bytes as one writeString per entry, in each of
        // the three starting states.
        all.writeStrings(S, entries);
        EXPECT_EQ(contentOf(all.path()), c.after) << c.name;
        EXPECT_EQ(contentOf(one.path()), c.after) << c.name;
    }

    ProfileFile all(folder.file("all.ini"));
    const QByteArray before = contentOf(all.path());
    bool failed = false;
    try {
        // The cap allows only 16 bytes beyond the current size, while the 100-character value
        // needs more. The whole batch therefore fails, and not even the short value for a lands.
        FileSizeLimit fullDisk(before.size() + 16);
        all.writeStrings(S, { { "a", "short" }, { "E", QString(100, 'e') } });
    } catch (const common::Error &) {
        failed = true;
    }
    EXPECT_TRUE(failed);
    EXPECT_EQ(contentOf(all.path()), before);
}
