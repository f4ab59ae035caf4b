#include "SettingsFixture.h"

#include "common/ProfileFile.h"
#include "platform/ExecutableFolder.h"
#include "settings/PasswordStore.h"

#include <QTemporaryDir>

namespace {

using PasswordStore = SettingsFixture;

common::ProfileFile configIn(const TempExeFolder &folder)
{
    return common::ProfileFile(folder.file("config.ini"));
}

} // namespace

TEST_F(PasswordStore, EachInstallationKeepsItsOwnPasswordAndItWinsOverTheFile)
{
    writeConfig("[settings]\r\nLableFromat6=b2xk\r\n");
    EXPECT_EQ(settings::readStoredPassword(), std::nullopt);
    EXPECT_EQ(settings::sqlServerPassword(configIn(folder)), "old");

    ASSERT_TRUE(settings::storePassword("пароль; с точкой"));
    EXPECT_EQ(settings::sqlServerPassword(configIn(folder)), "пароль; с точкой");
    openSettings();
    EXPECT_EQ(ui().Edit3->text(), "пароль; с точкой");

    // Another installation beside this one.
    QTemporaryDir other;
    platform::setExecutableFolder(other.path());
    EXPECT_EQ(settings::readStoredPassword(), std::nullopt);
    ASSERT_TRUE(settings::storePassword("other"));
    EXPECT_EQ(settings::readStoredPassword(), std::optional<QString>("other"));
    platform::setExecutableFolder(folder.path());
    EXPECT_EQ(settings::readStoredPassword(), std::optional<QString>("пароль; с точкой"));

    // A password emptied on purpose stays empty; the file's old one does not come back.
    ASSERT_TRUE(settings::storePassword(""));
    EXPECT_EQ(settings::sqlServerPassword(configIn(folder)), "");
}
