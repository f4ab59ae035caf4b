/*
 * Builds the check-box state images. A 13 x 13 box is painted from fixed rules in source colours,
 * and those colours are mapped onto the palette. Each box is then drawn at 2, 2 on an olive canvas
 * of the list's size, and the list turns the olive around it transparent.
 */
#include "controls/CheckImages.h"

#include <QPainter>

namespace {

const QColor grey(128, 128, 128);
const QColor fuchsia(255, 0, 255);
const QColor red(255, 0, 0);
const QColor blue(0, 0, 255);
const QColor white(255, 255, 255);
const QColor olive(128, 128, 0);
const QColor silver(192, 192, 192);

constexpr int boxSize = 13;

// The check mark, rows 3 to 9 and columns 3 to 9 of the box.
const char *const checkMark[] = {
    "......X",
    ".....XX",
    "X...XXX",
    "XX.XXX.",
    "XXXXX..",
    ".XXX...",
    "..X....",
};

QColor bevelAt(int x, int y)
{
    // The outermost ring, columns or rows 0 and 12, is the grey frame.
    if (x == 0 || y == 0 || x == 12 || y == 12)
        return grey;
    // The top and left bevel is fuchsia. Every other pixel of the ring between frame and interior
    // falls through to red.
    if ((y == 1) || (y == 2 && x <= 10) || (y <= 10 && x <= 2) || (y == 11 && x == 1))
        return fuchsia;
    return red;
}

QColor replaced(QColor source, const QPalette &palette, QColor checkColor)
{
    if (source == grey)
        return silver;
    if (source == blue)
        return checkColor;
    return palette.color(QPalette::Active, QPalette::Base); // white, red, fuchsia
}

} // namespace

QImage checkBoxBitmap(CheckBoxBitmap kind)
{
    QImage box(boxSize, boxSize, QImage::Format_RGB32);
    for (int y = 0; y < boxSize; ++y) {
        for (int x = 0; x < boxSize; ++x) {
            // The 7 x 7 interior, 3 to 9 both ways, is indexed into checkMark as y - 3 and x - 3.
            const bool interior = x >= 3 && x <= 9 && y >= 3 && y <= 9;
            QColor colour = interior ? white : bevelAt(x, y);
            // A grayed box fills the whole interior with the mark colour.
            if (interior && kind == CheckBoxBitmap::Grayed)
                colour = blue;
            if (interior && kind == CheckBoxBitmap::Checked && checkMark[y - 3][x - 3] == 'X')
                colour = blue;
            box.setPixelColor(x, y, colour);
        }
    }
    return box;
}

QColor CheckColor(QColor color)
{
    const QColor rgb = color.toRgb();
    // For example, olive (128, 128, 0) becomes (129, 128, 0), which no longer equals the mask
    // colour that addMasked clears.
    if (rgb == olive || rgb == grey)
        return QColor(rgb.red() + 1, rgb.green(), rgb.blue());
    return rgb;
}

void fillCheckImages(TImageList &list, const QPalette &palette)
{
    const QColor checkColor = CheckColor(palette.color(QPalette::Active, QPalette::Highlight));
    QImage canvas(list.width(), list.height(), QImage::Format_RGB32);
    // Filled once: each box covers the same 13 x 13 area at 2, 2, so the olive border is the same
    // for every image.
    canvas.fill(olive);
    // Unchecked appears twice, so the list gets four images and the first two are alike.
    for (CheckBoxBitmap kind : { CheckBoxBitmap::Unchecked, CheckBoxBitmap::Unchecked,
             CheckBoxBitmap::Checked, CheckBoxBitmap::Grayed }) {
        QImage box = checkBoxBitmap(kind);
        for (int y = 0; y < boxSize; ++y)
            for (int x = 0; x < boxSize; ++x)
                box.setPixelColor(x, y, replaced(box.pixelColor(x, y), palette, checkColor));
        QPainter painter(&canvas);
        painter.drawImage(2, 2, box);
        painter.end();
        // addMasked copies the canvas, so the next box can be painted over it.
        list.addMasked(canvas, olive);
    }
}
