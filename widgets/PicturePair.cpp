#include "widgets/PicturePair.h"

#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QSvgRenderer>

static void initGlyphResources()
{
    Q_INIT_RESOURCE(glyphs);
}

namespace widgets {
namespace {

QString resourceOf(Glyph glyph)
{
    switch (glyph) {
    case Glyph::TrayDown:
        return QStringLiteral(":/glyphs/tray-down.svg");
    case Glyph::TrayUp:
        return QStringLiteral(":/glyphs/tray-up.svg");
    case Glyph::Printer:
        return QStringLiteral(":/glyphs/printer.svg");
    case Glyph::SquarePencil:
        return QStringLiteral(":/glyphs/square-pencil.svg");
    case Glyph::Gears:
        return QStringLiteral(":/glyphs/gears.svg");
    case Glyph::OpenDoor:
        return QStringLiteral(":/glyphs/open-door.svg");
    case Glyph::Floppy:
        return QStringLiteral(":/glyphs/floppy.svg");
    case Glyph::Magnifier:
        return QStringLiteral(":/glyphs/magnifier.svg");
    case Glyph::Close:
        return QStringLiteral(":/glyphs/close.svg");
    }
    return {};
}

} // namespace

QPixmap glyphPixmap(Glyph glyph, QColor color)
{
    initGlyphResources();
    QFile file(resourceOf(glyph));
    file.open(QIODevice::ReadOnly);
    QByteArray svg = file.readAll();
    svg.replace("COLOR", color.name().toLatin1());
    QSvgRenderer renderer(svg);
    QPixmap pixmap(50, 40);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return pixmap;
}

PicturePair::PicturePair(QLabel *plain, QLabel *twin, Glyph glyph, QString hint, QObject *parent)
    : QObject(parent), m_plain(plain), m_twin(twin), m_glyph(glyph), m_hint(std::move(hint))
{
    for (QLabel *picture : { m_plain, m_twin }) {
        picture->setAlignment(Qt::AlignCenter);
        picture->setMouseTracking(true);
        picture->installEventFilter(this);
    }
    m_plain->setPixmap(glyphPixmap(glyph, QColor(PlainColor)));
    m_twin->setCursor(Qt::PointingHandCursor);
    m_twin->setToolTip(QString());
    showTwin(false);
}

void PicturePair::showTwin(bool twinShown)
{
    if (twinShown && !m_twinDrawn) {
        m_twin->setPixmap(glyphPixmap(m_glyph, QColor(TwinColor)));
        m_twinDrawn = true;
    }
    m_twin->setVisible(twinShown);
    m_plain->setVisible(!twinShown);
}

bool PicturePair::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == m_plain && type == QEvent::MouseMove) {
        showTwin(true);
    } else if (watched == m_twin) {
        const bool enabled = m_twin->isEnabled();
        if (type == QEvent::Paint && !enabled) {
            // A disabled label greys its picture; the twin keeps its darker glyph.
            QPainter painter(m_twin);
            m_twin->style()->drawItemPixmap(
                &painter, m_twin->contentsRect(), int(m_twin->alignment()), m_twin->pixmap());
            return true;
        } else if (type == QEvent::Leave) {
            m_pressed = false;
            showTwin(false);
        } else if (type == QEvent::MouseMove && enabled && !m_hintOn) {
            m_hintOn = true;
            m_twin->setToolTip(m_hint);
        } else if (type == QEvent::MouseButtonPress && enabled) {
            m_pressed = static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
        } else if (type == QEvent::MouseButtonRelease && enabled && m_pressed) {
            m_pressed = false;
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (m_twin->rect().contains(mouse->position().toPoint()))
                emit clicked();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace widgets
