#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWidget>

// The captions and list entries that the shown controls under `root` cut in their current
// fonts, each as "<control>: <text>": a label or button smaller than its text needs, a
// list narrower than one of its entries. Empty when everything shows whole.
inline QStringList clippedCaptions(const QWidget &root)
{
    QStringList clipped;
    // As wide as the caption needs, and high enough for a line of its text.
    const auto clip = [&clipped](const QWidget &control, const QString &text) {
        const QSize needed(control.sizeHint().width(), control.fontMetrics().height());
        if (control.width() < needed.width() || control.height() < needed.height())
            clipped << QStringLiteral("%1: %2 (%3x%4, needs %5x%6)")
                           .arg(control.objectName(), text)
                           .arg(control.width())
                           .arg(control.height())
                           .arg(needed.width())
                           .arg(needed.height());
    };
    for (const QWidget *control : root.findChildren<QWidget *>()) {
        if (!control->isVisibleTo(&root))
            continue;
        if (const auto *label = qobject_cast<const QLabel *>(control)) {
            if (!label->text().isEmpty() && !label->wordWrap())
                clip(*label, label->text());
        } else if (const auto *button = qobject_cast<const QAbstractButton *>(control)) {
            if (!button->text().isEmpty())
                clip(*button, button->text());
        } else if (const auto *box = qobject_cast<const QComboBox *>(control)) {
            QStyleOptionComboBox option;
            option.initFrom(box);
            option.editable = box->isEditable();
            for (int i = 0; i < box->count(); ++i) {
                const QSize text(
                    box->fontMetrics().horizontalAdvance(box->itemText(i)), box->fontMetrics().height());
                const int needed
                    = box->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, box).width();
                if (box->width() < needed)
                    clipped << QStringLiteral("%1: %2 (%3, needs %4)")
                                   .arg(box->objectName(), box->itemText(i))
                                   .arg(box->width())
                                   .arg(needed);
            }
        }
    }
    return clipped;
}
