#pragma once

#include "report/DataMatrix.h"
#include "report/Length.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>

#include <memory>
#include <vector>

class QPainter;
class QTextOption;

// The objects a report page holds. Every length is in millimetres; an object's bounds are
// relative to the printable area of its page (inside the margins) or to its band's cell.
namespace report {

// Where a prepared page is drawn: the painter works in device pixels of the given
// resolution, and the page's top-left corner lies at `origin` (device pixels).
struct DeviceFrame {
    double dpiX = 96;
    double dpiY = 96;
    QPointF origin;

    double xPx(double mm) const { return origin.x() + dotsOfMm(mm, dpiX); }
    double yPx(double mm) const { return origin.y() + dotsOfMm(mm, dpiY); }
    QRectF toDevice(const QRectF &mm) const;
};

// A named object of a page or band.
class TfrxView {
public:
    virtual ~TfrxView() = default;

    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    QRectF bounds() const { return m_bounds; }
    void setBounds(const QRectF &mm) { m_bounds = mm; }

    virtual std::unique_ptr<TfrxView> clone() const = 0;
    // Draws the object; its bounds are taken as page coordinates (prepared objects).
    virtual void draw(QPainter &painter, const DeviceFrame &frame) const = 0;

private:
    QString m_name;
    QRectF m_bounds;
};

// Text object. Its text may hold [Name] expressions, resolved while the report is
// prepared; with expressions off the text is printed as it stands.
class TfrxMemoView final : public TfrxView {
public:
    enum class HAlign { Left, Center, Right };
    enum class VAlign { Top, Center, Bottom };

    // Replaces all the lines of the object.
    QString text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }

    bool allowExpressions = true;
    QString fontFamily = QStringLiteral("Arial");
    double fontSizePt = 8;
    bool bold = false;
    // Counter-clockwise, in steps of 90 degrees: 0, 90, 180 or 270.
    int rotation = 0;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
    bool bordered = false; // a thin frame around the bounds
    QColor color = Qt::black;

    // The size the text takes when laid out in the object's width at that resolution, along
    // the text's own direction (a rotated object's width and height swap).
    QSizeF textSizeMm(double dpi) const;
    // The font size the text is drawn in: its own, or smaller, down to 6 pt, when it does
    // not fit the object otherwise.
    double fittingFontSizePt(double dpi) const;

    std::unique_ptr<TfrxView> clone() const override;
    void draw(QPainter &painter, const DeviceFrame &frame) const override;

private:
    QFont fontAt(double dpi) const;
    QFont fontAt(double dpi, double sizePt) const;
    QSizeF textSizeMm(double dpi, double sizePt) const;
    QTextOption textOption() const;
    QSizeF textBoxMm() const;

    QString m_text;
};

// 2-D barcode object (DataMatrix). Its text is the data the symbol encodes.
class TfrxBarcode2DView final : public TfrxView {
public:
    QString text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }

    // On: FNC1 first and the GS characters of the data as GS1 separators (]d2).
    // Off: the data's bytes as they are.
    bool gs1 = false;
    // Preferred module size; rounded to whole device dots and shrunk, when needed, so that
    // the symbol with its quiet zone fits the bounds. 0 fits the bounds.
    double moduleMm = 0;
    // White modules kept around the symbol.
    int quietZone = 1;
    QColor color = Qt::black;

    // Encodes the current text; throws common::Error for data that cannot be encoded.
    void encode();
    // The symbol of the last encode(), or null.
    const DataMatrixSymbol *symbol() const { return m_symbol.get(); }

    std::unique_ptr<TfrxView> clone() const override;
    void draw(QPainter &painter, const DeviceFrame &frame) const override;

private:
    QImage moduleImage() const;

    QString m_text;
    std::shared_ptr<const DataMatrixSymbol> m_symbol;
};

// Picture object: a PNG or JPEG image stretched over its bounds.
class TfrxPictureView final : public TfrxView {
public:
    QImage picture;
    bool keepAspectRatio = true;

    std::unique_ptr<TfrxView> clone() const override;
    void draw(QPainter &painter, const DeviceFrame &frame) const override;
};

using ViewList = std::vector<std::unique_ptr<TfrxView>>;

// A data band: one cell per record of its data set, laid out in columns across the
// printable area and in rows down the page; a page that is full continues on a new one.
class TfrxDataBand {
public:
    QString name;
    QString dataSetName;
    QSizeF cellSizeMm; // one label
    double topMm = 0; // first row, from the top of the printable area
    int columns = 1;
    double columnGapMm = 0;
    double rowGapMm = 0;
    ViewList objects; // bounds relative to the cell
};

class TfrxReportPage {
public:
    QString name;
    QSizeF paperSizeMm { 210, 297 };
    QMarginsF marginsMm { 10, 10, 10, 10 };
    ViewList objects; // drawn once on every sheet of the page
    std::unique_ptr<TfrxDataBand> band; // at most one; none on a single label

    QRectF printableAreaMm() const;
    // Rows of the data band that fit one sheet (0 without a band or when none fits), and
    // the labels of one sheet.
    int bandRowsPerSheet() const;
    int labelsPerSheet() const;
};

} // namespace report
