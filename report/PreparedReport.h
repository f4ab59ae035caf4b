#pragma once

#include "report/ReportObjects.h"

#include <QImage>
#include <QSizeF>

#include <vector>

class QPainter;

namespace report {

// One finished page: its paper size and the objects with their final texts and encoded
// symbols, their bounds in page coordinates (millimetres from the paper's top-left corner).
class PreparedPage {
public:
    QSizeF paperSizeMm;
    ViewList objects;

    // The first object of that name on the page, or null.
    const TfrxView *findObject(const QString &name) const;
    // Every object of that name, in drawing order (one per label on a sheet).
    std::vector<const TfrxView *> objectsNamed(const QString &name) const;

    // Draws the page with the painter in device pixels (no scaling on the painter).
    void render(QPainter &painter, const DeviceFrame &frame) const;
    // The page on a white image of that resolution.
    QImage toImage(double dpi) const;
};

// The pages built by the last PrepareReport.
using PreparedPages = std::vector<PreparedPage>;

// Device pixels of a rectangle given in millimetres at `dpi` (for cropping test images).
QRect pixelRect(const QRectF &mm, double dpi);

} // namespace report
