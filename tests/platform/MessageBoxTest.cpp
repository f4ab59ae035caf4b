#include "platform/Services.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace {

struct SeenBox {
    QString text;
    QString caption;
    int width = 0;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool seen = false;
};

// Runs `show` with the real message service and closes the box it opens.
SeenBox boxShownBy(const std::function<void()> &show)
{
    SeenBox seen;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen = { box->text(), box->windowTitle(), box->width(), box->icon(), true };
        box->done(QMessageBox::Ok);
    });
    poll.start(10);
    show();
    return seen;
}

TEST(MessageBoxes, MessagesAndQuestionsCarryNoIconErrorsDo)
{
    const SeenBox message = boxShownBy([] { platform::messages().showMessage(QStringLiteral("Готово!")); });
    ASSERT_TRUE(message.seen);
    EXPECT_EQ(message.text, QStringLiteral("Готово!"));
    EXPECT_EQ(message.icon, QMessageBox::NoIcon);

    const SeenBox question
        = boxShownBy([] { platform::messages().askYesCancel(QStringLiteral("Очистить?")); });
    ASSERT_TRUE(question.seen);
    EXPECT_EQ(question.text, QStringLiteral("Очистить?"));
    EXPECT_EQ(question.icon, QMessageBox::NoIcon);

    const SeenBox error = boxShownBy([] { platform::messages().showError(QStringLiteral("Ошибка")); });
    ASSERT_TRUE(error.seen);
    EXPECT_EQ(error.icon, QMessageBox::Critical);
}

TEST(MessageBoxes, EveryBoxIsWideEnoughForItsCaption)
{
    const QString name = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("Quillory"));
    const std::function<void()> shows[] = {
        [] { platform::messages().showMessage(QStringLiteral("Сохранено!")); },
        [] { platform::messages().showMessage(QStringLiteral("Ok")); },
        [] { platform::messages().askYesCancel(QStringLiteral("Да?")); },
        [] { platform::messages().showError(QStringLiteral("Ошибка")); },
    };
    for (const auto &show : shows) {
        const SeenBox box = boxShownBy(show);
        ASSERT_TRUE(box.seen);
        EXPECT_EQ(box.caption, "Quillory");
        EXPECT_GE(box.width, platform::captionRoom(box.caption)) << box.text.toStdString();
    }
    QCoreApplication::setApplicationName(name);
}

} // namespace
