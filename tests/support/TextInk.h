#pragma once

#include "report/PreparedReport.h"
#include "report/ReportObjects.h"

#include <QImage>

#include <cmath>

// Dark pixels of one text object drawn alone on white paper at `dpi`.
inline int inkOf(const report::TfrxMemoView &memo, double dpi)
{
    report::PreparedPage page;
    std::unique_ptr<report::TfrxView> copy = memo.clone();
    copy->setBounds(QRectF(QPointF(1, 1), memo.bounds().size()));
    page.paperSizeMm = memo.bounds().size() + QSizeF(2, 2);
    page.objects.push_back(std::move(copy));
    const QImage image = page.toImage(dpi);
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += qGray(image.pixel(x, y)) < 128;
    return ink;
}

// The ink the object's text would have with room to spare: the same font size and line
// width, the object much taller along the text's own direction. The room added is an even
// number of device pixels, so that the text only moves by whole pixels and its edges are
// drawn alike.
inline int inkWithoutClipping(const report::TfrxMemoView &memo, double dpi)
{
    report::TfrxMemoView roomy(memo);
    roomy.fontSizePt = memo.fittingFontSizePt(dpi);
    const bool across = (memo.rotation / 90) % 2 != 0;
    const QSizeF size = memo.bounds().size();
    const double tallPx = (across ? size.width() : size.height()) * dpi / 25.4;
    const double extraMm = 2 * std::ceil(tallPx * 5) * 25.4 / dpi;
    roomy.setBounds(QRectF(QPointF(), size + (across ? QSizeF(extraMm, 0) : QSizeF(0, extraMm))));
    return inkOf(roomy, dpi);
}
