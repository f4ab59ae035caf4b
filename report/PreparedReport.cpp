/*
 * Lookup, drawing and rasterising of a prepared page, plus the millimetre-to-pixel rounding that
 * test images are cropped with. Dot sizes come from Length.h conversions.
 */
#include "report/PreparedReport.h"

#include <QPainter>

#include <cmath>

namespace report {

const TfrxView *PreparedPage::findObject(const QString &name) const
{
    for (const auto &object : objects)
        if (object->name() == name)
            return object.get();
    return nullptr;
}

std::vector<const TfrxView *> PreparedPage::objectsNamed(const QString &name) const
{
    std::vector<const TfrxView *> found;
    for (const auto &object : objects)
        if (object->name() == name)
            found.push_back(object.get());
    return found;
}

void PreparedPage::render(QPainter &painter, const DeviceFrame &frame) const
{
    for (const auto &object : objects)
        object->draw(painter, frame);
}

QImage PreparedPage::toImage(double dpi) const
{
    // The 1e-6 keeps floating-point noise from adding a dot. At 254 dpi, 100 mm gives 1000 dots,
    // not 1001.
    const QSize size(int(std::ceil(dotsOfMm(paperSizeMm.width(), dpi) - 1e-6)),
        int(std::ceil(dotsOfMm(paperSizeMm.height(), dpi) - 1e-6)));
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The resolution is stored in the image, so a saved file keeps the same physical size.
    const int dotsPerMeter = int(std::lround(dotsPerMetre(dpi)));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    QPainter painter(&image);
    render(painter, DeviceFrame { dpi, dpi, QPointF() });
    return image;
}

// Outer edges are rounded outward, so the rectangle covers every pixel the area touches. QRect's
// right and bottom are inclusive, hence the -1. For 0–10 mm at 254 dpi, k = 10, giving pixels 0 to
// 99, 100 wide.
QRect pixelRect(const QRectF &mm, double dpi)
{
    const double k = dotsPerMm(dpi);
    const int left = int(std::floor(mm.left() * k));
    const int top = int(std::floor(mm.top() * k));
    const int right = int(std::ceil(mm.right() * k));
    const int bottom = int(std::ceil(mm.bottom() * k));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

} // namespace report
