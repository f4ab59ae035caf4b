#pragma once

#include <QPaintDevice>
#include <QPaintEngine>
#include <QSize>
#include <QStringList>
#include <QTextItem>
#include <QWidget>

// The texts a widget draws, as the painter hands them to the device: an elided text arrives
// with its "…". Everything else drawn is dropped.
class DrawnTexts final : public QPaintDevice {
public:
    explicit DrawnTexts(QSize size) : m_engine(m_texts), m_size(size) { }

    // Renders the widget (with its children) and returns what it drew, in drawing order.
    static QStringList of(QWidget &widget)
    {
        DrawnTexts device(widget.size());
        widget.render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
        return device.m_texts;
    }

    QPaintEngine *paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

private:
    class Engine final : public QPaintEngine {
    public:
        explicit Engine(QStringList &texts) : QPaintEngine(AllFeatures), m_texts(texts) { }
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override { }
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { }
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override { }
        void drawPath(const QPainterPath &) override { }
        void drawTextItem(const QPointF &, const QTextItem &item) override { m_texts << item.text(); }
        Type type() const override { return User; }

    private:
        QStringList &m_texts;
    };

    QStringList m_texts;
    mutable Engine m_engine;
    QSize m_size;
};
