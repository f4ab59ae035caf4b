#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>

// Reads DataMatrix symbols back with zxing-cpp, a decoder independent of the encoder.
struct DecodedSymbol {
    bool found = false;
    QByteArray text; // GS characters kept as 0x1D
    QString symbologyIdentifier; // "]d1" plain, "]d2" GS1
};

// Decodes the one DataMatrix inside `area` of the image (the whole image when empty).
DecodedSymbol readDataMatrix(const QImage &image, const QRect &area = QRect());

// A 126-character mark code: 01 + GTIN, 21 + serial, GS, 91 + key, GS, 92 + crypto tail.
QByteArray sampleMarkCode(int variant = 0);

// Width in pixels of the dark part of the image inside the area (0 when all of it is light).
int darkWidthDots(const QImage &image, const QRect &area);
