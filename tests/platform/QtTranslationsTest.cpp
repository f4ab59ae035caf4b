#include "platform/QtTranslations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

QString buttonText(QDialogButtonBox::StandardButton which)
{
    QDialogButtonBox box(which);
    return box.button(which)->text();
}

TEST(QtTranslations, StandardButtonsSpeakRussian)
{
    ASSERT_EQ(buttonText(QDialogButtonBox::Cancel), QStringLiteral("Cancel"));
    ASSERT_TRUE(platform::installQtTranslations(*qApp));
    EXPECT_EQ(buttonText(QDialogButtonBox::Cancel), QStringLiteral("Отмена"));
    EXPECT_EQ(buttonText(QDialogButtonBox::Open), QStringLiteral("Открыть"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Перейти к:"));
}

} // namespace
