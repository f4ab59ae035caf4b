#include "SymbolReader.h"

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <algorithm>

DecodedSymbol readDataMatrix(const QImage &image, const QRect &area)
{
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    ZXing::ImageView view(
        gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum, int(gray.bytesPerLine()));
    if (!area.isEmpty()) {
        const QRect inside = area.intersected(gray.rect());
        view = view.cropped(inside.x(), inside.y(), inside.width(), inside.height());
    }
    const auto result
        = ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::DataMatrix));
    DecodedSymbol decoded;
    decoded.found = result.isValid();
    if (decoded.found) {
        const std::string text = result.text();
        decoded.text = QByteArray(text.data(), qsizetype(text.size()));
        decoded.symbologyIdentifier = QString::fromStdString(result.symbologyIdentifier());
    }
    return decoded;
}

QByteArray sampleMarkCode(int variant)
{
    const QByteArray alphabet("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=");
    QByteArray serial = QByteArray("5Jk'Vb\"(Mq+0%").left(13);
    serial[0] = alphabet[(variant * 11) % alphabet.size()];
    serial[12] = alphabet[(variant * 7 + 3) % alphabet.size()];
    QByteArray tail;
    for (int i = 0; i < 85; ++i)
        tail += alphabet[(i * 7 + variant * 13) % alphabet.size()];
    const QByteArray gtin = QByteArray::number(4601234500000LL + variant).rightJustified(14, '0');
    return "01" + gtin + "21" + serial + '\x1d' + "91" + "EE07" + '\x1d' + "92" + tail;
}

int darkWidthDots(const QImage &image, const QRect &area)
{
    const QRect inside = area.intersected(image.rect());
    int left = inside.right() + 1;
    int right = inside.left() - 1;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return std::max(0, right - left + 1);
}
