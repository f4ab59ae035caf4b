#include "common/Base64.h"

#include <algorithm>

namespace common {
namespace {
const QString fillText = QStringLiteral("====");

quint32 byteOf(QChar c)
{
    return c.unicode() <= 0xFF ? c.unicode() : quint32('?');
}

int sextetOf(QChar c)
{
    const ushort u = c.unicode();
    if (u >= 'A' && u <= 'Z')
        return u - 'A';
    if (u >= 'a' && u <= 'z')
        return u - 'a' + 26;
    if (u >= '0' && u <= '9')
        return u - '0' + 52;
    if (u == '+')
        return 62;
    if (u == '/')
        return 63;
    return 0;
}
} // namespace

QString EncodeChunk(QStringView group)
{
    const int n = static_cast<int>(group.size());
    quint32 v = 0;
    for (int i = 0; i < 3; ++i)
        v = (v << 8) | (i < n ? byteOf(group.at(i)) : 0);
    QString out;
    out.reserve(4);
    for (int shift = 18; shift >= 0; shift -= 6)
        out.append(b64alphabet.at((v >> shift) & 0x3F));
    if (n < 3) {
        out.truncate(n + 1);
        out.append(fillText.left(3 - n));
    }
    return out;
}

QString DecodeChunk(QStringView group)
{
    quint32 v = 0;
    for (int i = 0; i < 4; ++i)
        v += quint32(sextetOf(group.at(i))) << (18 - 6 * i);
    int count = 3;
    if (group.endsWith(u"=="))
        count = 1;
    else if (group.endsWith(u'='))
        count = 2;
    QString out;
    for (int i = 0; i < count; ++i)
        out.append(QChar(char16_t((v >> (16 - 8 * i)) & 0xFF)));
    return out;
}

bool holdsEveryCharacter(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; });
}

QString EncodeBase64(const QString &text)
{
    QString out;
    out.reserve((text.size() + 2) / 3 * 4);
    for (qsizetype i = 0; i < text.size(); i += 3)
        out += EncodeChunk(QStringView(text).mid(i, 3));
    return out;
}

QString DecodeBase64(const QString &text)
{
    QString out;
    if (text.size() % 4 != 0)
        return out;
    for (qsizetype i = 0; i < text.size(); i += 4)
        out += DecodeChunk(QStringView(text).mid(i, 4));
    return out;
}

} // namespace common
