#include "SymbolReader.h"

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>
#include <dmtx.h>

#include <QtGlobal>

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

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

namespace {

constexpr char GroupSeparator = '\x1d';

struct DmtxImageDeleter {
    void operator()(DmtxImage *image) const { dmtxImageDestroy(&image); }
};
struct DmtxDecodeDeleter {
    void operator()(DmtxDecode *decode) const { dmtxDecodeDestroy(&decode); }
};
struct DmtxRegionDeleter {
    void operator()(DmtxRegion *region) const { dmtxRegionDestroy(&region); }
};
struct DmtxMessageDeleter {
    void operator()(DmtxMessage *message) const { dmtxMessageDestroy(&message); }
};

} // namespace

DecodedSymbol readDataMatrixWithDmtx(const QImage &image, const QRect &area)
{
    const QRect inside = area.isEmpty() ? image.rect() : area.intersected(image.rect());
    QImage gray = image.copy(inside).convertToFormat(QImage::Format_Grayscale8);
    DecodedSymbol decoded;
    std::unique_ptr<DmtxImage, DmtxImageDeleter> dmtxImage(
        dmtxImageCreate(gray.bits(), gray.width(), gray.height(), DmtxPack8bppK));
    if (!dmtxImage)
        return decoded;
    dmtxImageSetProp(dmtxImage.get(), DmtxPropRowPadBytes, int(gray.bytesPerLine()) - gray.width());
    // Rows top down, as QImage keeps them.
    dmtxImageSetProp(dmtxImage.get(), DmtxPropImageFlip, DmtxFlipNone);
    std::unique_ptr<DmtxDecode, DmtxDecodeDeleter> decode(dmtxDecodeCreate(dmtxImage.get(), 1));
    if (!decode)
        return decoded;
    // Every FNC1 comes out as GS; a leading one marks GS1 data.
    dmtxDecodeSetProp(decode.get(), DmtxPropFnc1, GroupSeparator);
    DmtxTime timeout = dmtxTimeAdd(dmtxTimeNow(), 10000);
    std::unique_ptr<DmtxRegion, DmtxRegionDeleter> region(dmtxRegionFindNext(decode.get(), &timeout));
    if (!region)
        return decoded;
    std::unique_ptr<DmtxMessage, DmtxMessageDeleter> message(
        dmtxDecodeMatrixRegion(decode.get(), region.get(), DmtxUndefined));
    if (!message)
        return decoded;
    QByteArray text(reinterpret_cast<const char *>(message->output), message->outputIdx);
    decoded.found = true;
    decoded.symbologyIdentifier = QStringLiteral("]d1");
    if (text.startsWith(GroupSeparator)) {
        decoded.symbologyIdentifier = QStringLiteral("]d2");
        text.remove(0, 1);
    }
    decoded.text = text;
    return decoded;
}

QByteArray sampleMarkCodeOfLength(int length, int variant)
{
    if (length != 31 && length < 42)
        qFatal("a sample mark code has 31 or at least 42 characters, not %d", length);
    const QByteArray alphabet("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=");
    QByteArray serial = QByteArray("5Jk'Vb\"(Mq+0%").left(13);
    serial[0] = alphabet[(variant * 11) % alphabet.size()];
    serial[12] = alphabet[(variant * 7 + 3) % alphabet.size()];
    const QByteArray gtin = QByteArray::number(4601234500000LL + variant).rightJustified(14, '0');
    const QByteArray identification = "01" + gtin + "21" + serial;
    if (length == 31)
        return identification;
    QByteArray tail;
    for (int i = 0; i < length - 41; ++i)
        tail += alphabet[(i * 7 + variant * 13) % alphabet.size()];
    return identification + GroupSeparator + "91" + "EE07" + GroupSeparator + "92" + tail;
}

QByteArray sampleMarkCode(int variant)
{
    return sampleMarkCodeOfLength(126, variant);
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

namespace {

// Pixel runs between the first and the last dark pixel of a line: dark and light apart.
void addRuns(const std::vector<bool> &line, QList<int> &dark, QList<int> &light)
{
    const auto first = std::find(line.begin(), line.end(), true);
    if (first == line.end())
        return;
    const auto last = std::find(line.rbegin(), line.rend(), true).base();
    for (auto run = first; run != last;) {
        const auto end = std::find(run, last, !*run);
        (*run ? dark : light) << int(end - run);
        run = end;
    }
}

} // namespace

ClockTracks measureClockTracks(const QImage &image, const QRect &area, int modules)
{
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    const QRect inside = area.intersected(gray.rect());
    const auto isDark = [&gray](int x, int y) { return gray.constScanLine(y)[x] < 128; };
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (isDark(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ClockTracks tracks;
    if (left > right || modules <= 0)
        return tracks;
    tracks.extent = QRect(QPoint(left, top), QPoint(right, bottom));
    // Through the middle of the first module row and of the last module column.
    const int row = top + int(tracks.extent.height() / (2.0 * modules));
    const int column = right - int(tracks.extent.width() / (2.0 * modules));
    std::vector<bool> line;
    for (int x = left; x <= right; ++x)
        line.push_back(isDark(x, row));
    addRuns(line, tracks.topDark, tracks.topLight);
    line.clear();
    for (int y = top; y <= bottom; ++y)
        line.push_back(isDark(column, y));
    addRuns(line, tracks.rightDark, tracks.rightLight);
    return tracks;
}
