#include "SettingsFixture.h"

#include "common/PasswordStore.h"
#include "common/SettingsRecord.h"

namespace {

// No session bus, so no credential store, for the whole of this test program.
const bool NoSessionBus = qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quillory-bus");

class WithoutPasswordStore : public SettingsFixture {
protected:
    void save()
    {
        services.clear();
        mouse::click(ui().Button3);
    }
};

} // namespace

TEST_F(WithoutPasswordStore, TheSaveSaysSoAndKeepsThePasswordForThisRunOnly)
{
    ASSERT_TRUE(NoSessionBus);
    writeConfig("[settings]\r\nLableFromat6=b2xk\r\n");
    openSettings();
    EXPECT_EQ(ui().Edit3->text(), "old");
    ui().Edit3->setText("s3cret");
    save();
    EXPECT_EQ(services.shown,
        QStringList({ "message: Хранилище паролей недоступно: пароль SQL Server не сохранён и "
                      "будет действовать только до закрытия программы.",
            "message: Сохранено!", "restart" }));
    EXPECT_TRUE(configBytes().contains("\r\nLableFromat6=\r\n"));
    EXPECT_FALSE(configBytes().contains("czNjcmV0"));

    EXPECT_EQ(common::SettingsRecord::read(folder.path())->sqlServerPassword(), "s3cret");
    window.show();
    openSettings();
    EXPECT_EQ(ui().Edit3->text(), "s3cret");
}

TEST_F(WithoutPasswordStore, AnEmptyPasswordNeedsNoWord)
{
    openSettings();
    save();
    EXPECT_EQ(services.messagesShown, QStringList({ "Сохранено!" }));
}

TEST_F(WithoutPasswordStore, OnlyAPasswordToKeepOrToRemoveGoesToTheStore)
{
    openSettings();
    save();
    // Nothing to keep, nothing held: no entry was asked for, not even an empty one.
    EXPECT_EQ(common::readStoredPassword(), std::nullopt);

    window.show();
    openSettings();
    ui().Edit3->setText("s3cret");
    save();
    EXPECT_EQ(common::readStoredPassword(), std::optional<QString>("s3cret"));

    window.show();
    openSettings();
    ui().Edit3->clear();
    save();
    EXPECT_EQ(common::readStoredPassword(), std::nullopt);
    EXPECT_EQ(services.messagesShown, QStringList({ "Сохранено!" }));
}
