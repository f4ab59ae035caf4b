#include "widgets/PicturePair.h"

#include "Mouse.h"

#include <QImage>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The colours a picture shows, transparent pixels left out.
QSet<QRgb> coloursOf(QLabel *picture)
{
    const QImage image = picture->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) == 255)
                colours.insert(image.pixel(x, y) & 0xffffff);
    return colours;
}

TEST(PicturePair, ADisabledTwinShowsItsDarkerGlyphOnHover)
{
    QWidget panel;
    panel.setStyleSheet(QStringLiteral("background: white"));
    auto *plain = new QLabel(&panel);
    auto *twin = new QLabel(&panel);
    plain->setGeometry(0, 0, 100, 65);
    twin->setGeometry(0, 0, 100, 65);
    widgets::PicturePair pair(plain, twin, widgets::Glyph::SquarePencil, QStringLiteral("Редакция"));
    twin->setEnabled(false);
    panel.show();
    mouse::move(plain);
    ASSERT_TRUE(twin->isVisible());

    const QSet<QRgb> colours = coloursOf(twin);
    EXPECT_TRUE(colours.contains(widgets::TwinColor & 0xffffff));
    for (QRgb c : colours) {
        // Only white ground, the twin's colour and its antialiased edges: no grey.
        const bool greyish = qRed(c) == qGreen(c) && qGreen(c) == qBlue(c) && qRed(c) < 250;
        EXPECT_FALSE(greyish) << std::hex << c;
    }
    EXPECT_TRUE(twin->toolTip().isEmpty());
}

} // namespace
