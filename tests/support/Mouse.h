#pragma once

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

// Mouse gestures sent straight to a widget through the application (and so through its
// event filters and the default exception dialog), whether or not a window system shows it.
namespace mouse {

inline void send(QWidget *widget, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

inline void move(QWidget *widget)
{
    send(widget, QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
}

inline void leave(QWidget *widget)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

inline void click(QWidget *widget)
{
    send(widget, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    send(widget, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
}

// Hovers the plain picture of a picture pair, then clicks its twin.
inline void clickPicture(QWidget *plain, QWidget *twin)
{
    move(plain);
    move(twin);
    click(twin);
}

} // namespace mouse
