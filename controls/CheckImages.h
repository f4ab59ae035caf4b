#pragma once

#include "controls/ImageList.h"

#include <QColor>
#include <QImage>
#include <QPalette>

// The three 13 x 13 box bitmaps of the state images, in their source colours: grey frame,
// fuchsia and red bevels (both become the window colour), a white interior and blue marks.
enum class CheckBoxBitmap { Unchecked, Checked, Grayed };
QImage checkBoxBitmap(CheckBoxBitmap kind);

// The mask colour is olive; a check colour equal to olive or grey is nudged by one step of
// red so that it still draws.
QColor CheckColor(QColor color);

// Adds the four 16 x 16 state images (unchecked, unchecked, checked, grayed), each box at
// x 2, y 2 on a transparent border, in the palette's colours of this moment.
void fillCheckImages(TImageList &list, const QPalette &palette);
