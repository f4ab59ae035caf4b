#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>

// Reads DataMatrix symbols back with decoders independent of the encoder: zxing-cpp and
// libdmtx.
struct DecodedSymbol {
    bool found = false;
    QByteArray text; // GS characters kept as 0x1D
    QString symbologyIdentifier; // "]d1" plain, "]d2" GS1
};

// Decodes the one DataMatrix inside `area` of the image (the whole image when empty).
DecodedSymbol readDataMatrix(const QImage &image, const QRect &area = QRect());
// The same with libdmtx.
DecodedSymbol readDataMatrixWithDmtx(const QImage &image, const QRect &area = QRect());

// A 126-character mark code: 01 + GTIN, 21 + serial, GS, 91 + key, GS, 92 + crypto tail.
QByteArray sampleMarkCode(int variant = 0);
// A mark code of that length: 31 is 01 + GTIN, 21 + serial alone; 42 or more adds the key and
// a crypto tail of the rest.
QByteArray sampleMarkCodeOfLength(int length, int variant = 0);

// Width in pixels of the dark part of the image inside the area (0 when all of it is light).
int darkWidthDots(const QImage &image, const QRect &area);

// The modules along the clock tracks of a DataMatrix symbol (its top row and its right column,
// where dark and light modules alternate), as runs of pixels from its first dark module to its
// last. A symbol whose dark modules grow shows dark runs wider than the light ones.
struct ClockTracks {
    QRect extent; // the dark part of the symbol
    QList<int> topDark, topLight, rightDark, rightLight;

    QList<int> allRuns() const { return topDark + topLight + rightDark + rightLight; }
};

// Measures the clock tracks of the symbol of `modules` × `modules` inside `area`.
ClockTracks measureClockTracks(const QImage &image, const QRect &area, int modules);
