#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace report {

// The module matrix of an encoded DataMatrix symbol, without quiet zone.
struct DataMatrixSymbol {
    int width = 0;
    int height = 0;
    std::vector<bool> dark; // row by row

    bool isDark(int x, int y) const { return dark[static_cast<size_t>(y * width + x)]; }
};

// Encodes the bytes with libzint. With gs1 the symbol starts with FNC1 and every GS (0x1D)
// becomes a GS1 separator, so a scanner returns the data unchanged with ]d2.
// Throws common::Error for data that cannot be encoded.
DataMatrixSymbol encodeDataMatrix(const QByteArray &data, bool gs1);

// The bracketed-AI form of a raw GS1 element string ("01…21…\x1d91…" → "[01]…[21]…[91]…").
// Throws common::Error when a piece does not begin with a known application identifier.
QByteArray gs1Bracketed(const QByteArray &raw);

} // namespace report
