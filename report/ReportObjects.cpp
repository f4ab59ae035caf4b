#include "report/ReportObjects.h"

#include <QPaintEngine>
#include <QPainter>
#include <QTextOption>

#include <algorithm>
#include <climits>
#include <cmath>

namespace report {

QRectF DeviceFrame::toDevice(const QRectF &mm) const
{
    return QRectF(xPx(mm.left()), yPx(mm.top()), dotsOfMm(mm.width(), dpiX), dotsOfMm(mm.height(), dpiY));
}

QRectF TfrxReportPage::printableAreaMm() const
{
    return QRectF(marginsMm.left(), marginsMm.top(),
        paperSizeMm.width() - marginsMm.left() - marginsMm.right(),
        paperSizeMm.height() - marginsMm.top() - marginsMm.bottom());
}

int TfrxReportPage::bandRowsPerSheet() const
{
    if (!band)
        return 0;
    const double pitch = band->cellSizeMm.height() + band->rowGapMm;
    if (pitch <= 0)
        return 0;
    const double room = printableAreaMm().height() - band->topMm + band->rowGapMm;
    // A hair-thin cell gives more rows than an int holds; the count saturates instead.
    const double rows = std::floor(room / pitch + 1e-9);
    return rows >= INT_MAX ? INT_MAX : std::max(0, int(rows));
}

int TfrxReportPage::labelsPerSheet() const
{
    if (!band)
        return 0;
    const qint64 labels = qint64(bandRowsPerSheet()) * std::max(0, band->columns);
    return int(std::min<qint64>(labels, INT_MAX));
}

std::unique_ptr<TfrxView> TfrxMemoView::clone() const
{
    return std::make_unique<TfrxMemoView>(*this);
}

namespace {

// A text too long for its object is set smaller, step by step, down to a size still legible
// on a label; only then is it broken or clipped at the object's edges.
constexpr double MinFontSizePt = 6;
constexpr double FontStepPt = 0.5;

} // namespace

QFont TfrxMemoView::fontAt(double dpi) const
{
    return fontAt(dpi, fittingFontSizePt(dpi));
}

QFont TfrxMemoView::fontAt(double dpi, double sizePt) const
{
    QFont font(fontFamily);
    font.setPixelSize(std::max(1, int(std::lround(sizePt * dpi / 72.0))));
    font.setBold(bold);
    return font;
}

QTextOption TfrxMemoView::textOption() const
{
    // A word longer than the line (a mark code has no blanks) breaks where the line ends
    // instead of running out of the object.
    QTextOption option;
    option.setWrapMode(wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    Qt::Alignment align = hAlign == HAlign::Left ? Qt::AlignLeft
        : hAlign == HAlign::Center               ? Qt::AlignHCenter
                                                 : Qt::AlignRight;
    align |= vAlign == VAlign::Top ? Qt::AlignTop
        : vAlign == VAlign::Center ? Qt::AlignVCenter
                                   : Qt::AlignBottom;
    option.setAlignment(align);
    return option;
}

QSizeF TfrxMemoView::textBoxMm() const
{
    const bool across = (rotation / 90) % 2 != 0;
    return across ? bounds().size().transposed() : bounds().size();
}

QSizeF TfrxMemoView::textSizeMm(double dpi) const
{
    return textSizeMm(dpi, fittingFontSizePt(dpi));
}

QSizeF TfrxMemoView::textSizeMm(double dpi, double sizePt) const
{
    const double dots = dotsPerMm(dpi);
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter painter(&scratch);
    painter.setFont(fontAt(dpi, sizePt));
    const QSizeF box = textBoxMm() * dots;
    const QRectF needed = painter.boundingRect(QRectF(QPointF(), box), m_text, textOption());
    return needed.size() / dots;
}

double TfrxMemoView::fittingFontSizePt(double dpi) const
{
    const QSizeF box = textBoxMm();
    const auto fits = [&](double sizePt) {
        const QSizeF needed = textSizeMm(dpi, sizePt);
        return needed.width() <= box.width() + 1e-6 && needed.height() <= box.height() + 1e-6;
    };
    double sizePt = fontSizePt;
    while (sizePt > MinFontSizePt && !fits(sizePt))
        sizePt = std::max(MinFontSizePt, sizePt - FontStepPt);
    return sizePt;
}

void TfrxMemoView::draw(QPainter &painter, const DeviceFrame &frame) const
{
    const QRectF box = frame.toDevice(bounds());
    painter.save();
    if (bordered) {
        QPen pen(color);
        pen.setWidthF(std::max(1.0, dotsOfMm(0.2, frame.dpiX)));
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box);
    }
    painter.setClipRect(box);
    painter.setFont(fontAt(frame.dpiY));
    painter.setPen(color);
    painter.translate(box.center());
    painter.rotate(-rotation);
    const bool across = (rotation / 90) % 2 != 0;
    const QSizeF size = across ? box.size().transposed() : box.size();
    painter.drawText(
        QRectF(-size.width() / 2, -size.height() / 2, size.width(), size.height()), m_text, textOption());
    painter.restore();
}

void TfrxBarcode2DView::encode()
{
    m_symbol = std::make_shared<const DataMatrixSymbol>(encodeDataMatrix(m_text.toUtf8(), gs1));
}

std::unique_ptr<TfrxView> TfrxBarcode2DView::clone() const
{
    return std::make_unique<TfrxBarcode2DView>(*this);
}

namespace {

// Whole device dots per module: the preferred size, shrunk until the symbol with its
// quiet zone fits the available dots, never below one dot.
int dotsPerModule(double moduleMm, double dpi, int modules, double availableDots)
{
    const int fit = int(std::floor(availableDots / modules + 1e-9));
    int dots = moduleMm > 0 ? int(std::lround(dotsOfMm(moduleMm, dpi))) : fit;
    dots = std::min(dots, fit);
    return std::max(1, dots);
}

} // namespace

// The symbol with its quiet zone as a one-bit image, one pixel per module.
QImage TfrxBarcode2DView::moduleImage() const
{
    const DataMatrixSymbol &symbol = *m_symbol;
    QImage image(symbol.width + 2 * quietZone, symbol.height + 2 * quietZone, QImage::Format_Mono);
    // Ink and white as entries 0 and 1: with black ink Qt's PDF engine keeps it one-bit grey.
    image.setColorTable({ color.rgba(), qRgb(255, 255, 255) });
    image.fill(1);
    for (int y = 0; y < symbol.height; ++y) {
        uchar *line = image.scanLine(y + quietZone);
        for (int x = 0; x < symbol.width; ++x)
            if (symbol.isDark(x, y)) {
                const int at = x + quietZone;
                line[at >> 3] &= uchar(~(0x80 >> (at & 7)));
            }
    }
    return image;
}

void TfrxBarcode2DView::draw(QPainter &painter, const DeviceFrame &frame) const
{
    if (!m_symbol)
        return;
    const DataMatrixSymbol &symbol = *m_symbol;
    const QRectF box = frame.toDevice(bounds());
    const int spanX = symbol.width + 2 * quietZone;
    const int spanY = symbol.height + 2 * quietZone;
    // Square modules in physical size: the same millimetres across and down.
    const double fitMm = std::min(bounds().width() / spanX, bounds().height() / spanY);
    const double wantMm = moduleMm > 0 ? std::min(moduleMm, fitMm) : fitMm;
    const int mx = dotsPerModule(wantMm, frame.dpiX, spanX, box.width());
    const int my = dotsPerModule(wantMm, frame.dpiY, spanY, box.height());
    const int left = int(std::lround(box.left()));
    const int top = int(std::lround(box.top()));

    // An image scaled by whole dots without smoothing, not filled rectangles: a printer's
    // raster takes the pixels whose centres an image sample covers, but every pixel that a
    // filled shape's edge touches, which would print each dark module a dot wider.
    QImage image = moduleImage();
    // Qt's raster engine scales a one-bit image through a slow path; a PDF keeps it one-bit.
    if (painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Kept lossless when the colour is not black (a PDF would store the image as JPEG).
    painter.setRenderHint(QPainter::LosslessImageRendering, true);
    painter.drawImage(QRect(left, top, spanX * mx, spanY * my), image);
    painter.restore();
}

std::unique_ptr<TfrxView> TfrxPictureView::clone() const
{
    return std::make_unique<TfrxPictureView>(*this);
}

void TfrxPictureView::draw(QPainter &painter, const DeviceFrame &frame) const
{
    if (picture.isNull())
        return;
    QRectF box = frame.toDevice(bounds());
    if (keepAspectRatio) {
        const QSizeF fitted = QSizeF(picture.size()).scaled(box.size(), Qt::KeepAspectRatio);
        box = QRectF(box.topLeft(), fitted);
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(box, picture);
    painter.restore();
}

} // namespace report
