#include "SettingsFixture.h"

#include "common/ExecutableFolder.h"
#include "common/PasswordStore.h"
#include "common/SettingsRecord.h"

#include <QTemporaryDir>

namespace {

using PasswordStore = SettingsFixture;

QString passwordIn(const TempExeFolder &folder)
{
    return common::SettingsRecord::read(folder.path())->sqlServerPassword();
}

} // namespace

TEST_F(PasswordStore, EachInstallationKeepsItsOwnPasswordAndItWinsOverTheFile)
{
    writeConfig("[settings]\r\nLableFromat6=b2xk\r\n");
    EXPECT_EQ(common::readStoredPassword(), std::nullopt);
    EXPECT_EQ(passwordIn(folder), "old");

    ASSERT_TRUE(common::storePassword("пароль; с точкой"));
    EXPECT_EQ(passwordIn(folder), "пароль; с точкой");
    openSettings();
    EXPECT_EQ(ui().Edit3->text(), "пароль; с точкой");

    // Another installation beside this one.
    QTemporaryDir other;
    common::setExecutableFolder(other.path());
    EXPECT_EQ(common::readStoredPassword(), std::nullopt);
    ASSERT_TRUE(common::storePassword("other"));
    EXPECT_EQ(common::readStoredPassword(), std::optional<QString>("other"));
    common::setExecutableFolder(folder.path());
    EXPECT_EQ(common::readStoredPassword(), std::optional<QString>("пароль; с точкой"));

    // A password emptied on purpose stays empty; the file's old one does not come back.
    ASSERT_TRUE(common::storePassword(""));
    EXPECT_EQ(passwordIn(folder), "");
}
