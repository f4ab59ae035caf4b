#include "platform/GuardedApplication.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Exceptions escaping a handler reach the error box, as in the program.
    platform::GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillory"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
