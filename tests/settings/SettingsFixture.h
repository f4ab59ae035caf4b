#pragma once

#include "app/MainWindow.h"
#include "settings/SettingsScreen.h"

#include "ui_Unit7.h"

#include "Mouse.h"
#include "ServiceDoubles.h"
#include "TempExeFolder.h"

#include <QFile>
#include <QLabel>
#include <gtest/gtest.h>

// The main window in a temporary executable folder, from whose side panel the settings
// screen is opened as the operator opens it.
class SettingsFixture : public ::testing::Test {
protected:
    void SetUp() override { window.show(); }

    // "Настройки" on the side panel; the screen, or null when none is placed.
    TFrame7 *openSettings()
    {
        mouse::clickPicture(window.findChild<QLabel *>("Image9"), window.findChild<QLabel *>("Image10"));
        return window.Frame71;
    }
    Ui::TFrame7 &ui() { return window.Frame71->form(); }

    void writeConfig(const QByteArray &bytes) const { folder.writeFile("config.ini", bytes); }
    QByteArray configBytes() const
    {
        QFile file(folder.file("config.ini"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    TempExeFolder folder;
    ServiceDoubles services;
    TForm1 window;
};
