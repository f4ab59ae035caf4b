/*
 * Keeps images at the list's size in ARGB form. A masked add clears every pixel of the mask colour
 * to full transparency.
 */
#include "controls/ImageList.h"

TImageList::TImageList(int width, int height, QObject *owner)
    : QObject(owner), m_width(width), m_height(height)
{
}

void TImageList::add(const QImage &image)
{
    // copy takes the top-left width by height area before conversion.
    m_images.append(image.copy(0, 0, m_width, m_height).convertToFormat(QImage::Format_ARGB32));
}

void TImageList::addMasked(const QImage &image, QColor maskColor)
{
    QImage masked = image.copy(0, 0, m_width, m_height).convertToFormat(QImage::Format_ARGB32);
    // rgb() has alpha 255, which matches opaque pixels converted from an RGB32 image.
    const QRgb mask = maskColor.rgb();
    for (int y = 0; y < masked.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(masked.scanLine(y));
        for (int x = 0; x < masked.width(); ++x)
            if (line[x] == mask)
                line[x] = qRgba(0, 0, 0, 0);
    }
    m_images.append(masked);
}
