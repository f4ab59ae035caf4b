/*
 * Sets up the guarded application, Qt's translations and an 8-point Tahoma font, then shows the
 * main window and runs its loop.
 */
#include "app/MainWindow.h"
#include "platform/GuardedApplication.h"
#include "platform/QtTranslations.h"

#include <QFont>

int main(int argc, char **argv)
{
    platform::GuardedApplication application(argc, argv);
    platform::installQtTranslations(application);
    application.setFont(QFont(QStringLiteral("Tahoma"), 8));
    TForm1 mainWindow;
    mainWindow.show();
    return application.exec();
}
