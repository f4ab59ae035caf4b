#pragma once

#include <QObject>
#include <QPixmap>
#include <QString>

class QLabel;

namespace widgets {

enum class Glyph { TrayDown, TrayUp, Printer, SquarePencil, Gears, OpenDoor, Floppy, Magnifier, Close };

inline constexpr QRgb PlainColor = qRgb(21, 129, 187);
inline constexpr QRgb TwinColor = qRgb(0, 102, 158);

// A 50 x 40 glyph on a transparent ground, drawn in one colour.
QPixmap glyphPixmap(Glyph glyph, QColor color);

// A picture button: the plain picture at rest and its highlighted twin in the same place.
// Moving over the plain picture shows the twin; leaving the twin shows the plain picture
// again; moving over the twin turns its hint on for good. A click on the twin is clicked().
// A disabled twin swaps on hover but takes neither clicks nor moves.
class PicturePair : public QObject {
    Q_OBJECT
public:
    PicturePair(QLabel *plain, QLabel *twin, Glyph glyph, QString hint, QObject *parent = nullptr);

    QLabel *plain() const { return m_plain; }
    QLabel *twin() const { return m_twin; }
    bool hintOn() const { return m_hintOn; }

signals:
    void clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showTwin(bool twinShown);

    QLabel *m_plain;
    QLabel *m_twin;
    Glyph m_glyph;
    // The twin's picture is drawn when the twin is first shown: most never are.
    bool m_twinDrawn = false;
    QString m_hint;
    bool m_hintOn = false;
    bool m_pressed = false;
};

} // namespace widgets
