/*
 * Turns raw GS1 element strings into zint's bracketed-AI input and encodes DataMatrix symbols into
 * a plain module matrix. gs1Bracketed splits the data at each GS byte, and appendPiece walks each
 * piece: it reads an application identifier, sized by aiLength, then that AI's data, sized by
 * fixedDataLength or running to the piece's end. encodeDataMatrix brackets GS1 data first, then
 * asks zint for a square symbol. A unique_ptr with SymbolDeleter frees the zint symbol on every
 * path, throwing ones included. It unpacks zint's bit rows into one bool per module, row by row.
 */
#include "report/DataMatrix.h"

#include "common/Error.h"

#include <QList>
#include <zint.h>

#include <memory>

namespace report {
namespace {

constexpr char GroupSeparator = '\x1d';

// Digits of an application identifier, known from its first two digits; 0 when no AI
// begins so.
int aiLength(int firstTwo)
{
    // The first two digits fix how many digits the AI has, so "21…" reads a two-digit AI and "31…"
    // a four-digit one.
    if (firstTwo <= 22 || firstTwo == 30 || firstTwo == 37 || firstTwo >= 90)
        return 2;
    if (firstTwo >= 23 && firstTwo <= 25)
        return 3;
    if ((firstTwo >= 31 && firstTwo <= 36) || firstTwo == 39 || firstTwo == 43 || firstTwo == 70
        || firstTwo == 72 || (firstTwo >= 80 && firstTwo <= 82))
        return 4;
    if ((firstTwo >= 40 && firstTwo <= 42) || firstTwo == 71)
        return 3;
    return 0;
}

// Data length of the AIs that may be followed by the next AI without a separator;
// 0 for a variable-length AI, which runs to the end of its piece.
int fixedDataLength(const QByteArray &ai)
{
    const int firstTwo = ai.left(2).toInt();
    switch (firstTwo) {
    case 0:
        return 18;
    case 1:
    case 2:
    case 3:
        return 14;
    case 4:
        return 16;
    case 20:
        return 2;
    case 41:
        return 13;
    default:
        break;
    }
    if (firstTwo >= 11 && firstTwo <= 19)
        return 6;
    if (firstTwo >= 31 && firstTwo <= 36)
        return 6;
    if (ai == "8005")
        return 6;
    return 0;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

common::Error notGs1(const QByteArray &piece)
{
    return common::Error(
        QStringLiteral("Данные DataMatrix не начинаются с идентификатора применения GS1: \"%1\"")
            .arg(QString::fromUtf8(piece.left(20))));
}

// Each pass reads one AI and its data. For "0112345678901234" + "21ABC": "01" has two digits and
// 14 fixed data digits, giving "[01]12345678901234". Then "21" has no fixed length, so it takes
// the rest: "[21]ABC".
void appendPiece(const QByteArray &piece, QByteArray &out)
{
    int at = 0;
    while (at < piece.size()) {
        if (at + 2 > piece.size() || !isDigit(piece[at]) || !isDigit(piece[at + 1]))
            throw notGs1(piece.mid(at));
        const int digits = aiLength(piece.mid(at, 2).toInt());
        // Rejects a prefix no AI begins with, and an AI cut off by the end of the piece.
        if (digits == 0 || at + digits > piece.size())
            throw notGs1(piece.mid(at));
        const QByteArray ai = piece.mid(at, digits);
        for (char c : ai)
            if (!isDigit(c))
                throw notGs1(piece.mid(at));
        at += digits;
        const int fixed = fixedDataLength(ai);
        // A fixed-length AI's data is clipped to what the piece holds, so short data is passed on,
        // not rejected here.
        const int dataLength = fixed > 0 ? qMin(fixed, int(piece.size()) - at) : piece.size() - at;
        out += '[' + ai + ']' + piece.mid(at, dataLength);
        at += dataLength;
    }
}

struct SymbolDeleter {
    void operator()(zint_symbol *s) const { ZBarcode_Delete(s); }
};

// Why zint made no symbol, in words: its own texts are English.
QString encodingFailure(int code)
{
    switch (code) {
    case ZINT_ERROR_TOO_LONG:
        return QStringLiteral("данные не помещаются в символ");
    case ZINT_ERROR_INVALID_DATA:
        return QStringLiteral("данные не годятся для символа");
    case ZINT_ERROR_MEMORY:
        return QStringLiteral("недостаточно памяти");
    default:
        return QStringLiteral("символ не построен (код zint %1)").arg(code);
    }
}

} // namespace

QByteArray gs1Bracketed(const QByteArray &raw)
{
    // Brackets would be read as AI delimiters; GS1 data never holds them.
    if (raw.contains('[') || raw.contains(']'))
        throw common::Error(QStringLiteral("Данные DataMatrix GS1 содержат скобки"));
    QByteArray out;
    // Only a variable-length AI needs the GS after it, so each piece may hold several AIs. An
    // empty piece, from a leading, trailing or doubled GS, is refused.
    for (const QByteArray &piece : raw.split(GroupSeparator)) {
        if (piece.isEmpty())
            throw notGs1(piece);
        appendPiece(piece, out);
    }
    return out;
}

DataMatrixSymbol encodeDataMatrix(const QByteArray &data, bool gs1)
{
    if (data.isEmpty())
        throw common::Error(QStringLiteral("Нет данных для DataMatrix"));
    const QByteArray input = gs1 ? gs1Bracketed(data) : data;

    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol)
        throw common::Error(QStringLiteral("Нет памяти для DataMatrix"));
    symbol->symbology = BARCODE_DATAMATRIX;
    // GS1NOCHECK_MODE leaves the AI data unvalidated by zint, so the checks above are the only
    // ones made.
    symbol->input_mode = gs1 ? (GS1_MODE | GS1NOCHECK_MODE) : DATA_MODE;
    symbol->option_3 = DM_SQUARE;
    const int rc = ZBarcode_Encode(
        symbol.get(), reinterpret_cast<const unsigned char *>(input.constData()), int(input.size()));
    // Codes below ZINT_ERROR are warnings: the symbol was still built and is used.
    if (rc >= ZINT_ERROR)
        throw common::Error(QStringLiteral("DataMatrix: %1").arg(encodingFailure(rc)));

    DataMatrixSymbol result;
    result.width = symbol->width;
    result.height = symbol->rows;
    result.dark.resize(static_cast<size_t>(result.width * result.height));
    for (int y = 0; y < result.height; ++y)
        for (int x = 0; x < result.width; ++x)
            result.dark[static_cast<size_t>(y * result.width + x)]
                = (symbol->encoded_data[y][x >> 3] >> (x & 7)) & 1;
    return result;
}

} // namespace report
