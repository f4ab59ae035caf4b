#include "settings/DelimitedList.h"

namespace settings {
namespace {

constexpr QChar Quote = u'"';
constexpr QChar Delimiter = u',';

bool isBlank(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= u' ';
}

// From the opening quote at `at` up to its closing quote, which is consumed; a missing
// closing quote takes the rest of the text.
QString quotedItem(const QString &text, qsizetype &at)
{
    QString item;
    ++at;
    while (at < text.size()) {
        if (text[at] == Quote) {
            if (at + 1 < text.size() && text[at + 1] == Quote) {
                item += Quote;
                at += 2;
                continue;
            }
            ++at;
            break;
        }
        item += text[at++];
    }
    return item;
}

} // namespace

QStringList delimitedItems(const QString &whole)
{
    // The list ends at a NUL character, as the text it was read from did.
    const QString text = whole.left(whole.indexOf(QChar(0)));
    QStringList items;
    qsizetype at = 0;
    auto skipBlanks = [&] {
        while (at < text.size() && isBlank(text[at]))
            ++at;
    };
    skipBlanks();
    while (at < text.size()) {
        if (text[at] == Quote) {
            items << quotedItem(text, at);
        } else {
            const qsizetype start = at;
            while (at < text.size() && text[at].unicode() > u' ' && text[at] != Delimiter)
                ++at;
            items << text.mid(start, at - start);
        }
        skipBlanks();
        if (at < text.size() && text[at] == Delimiter) {
            if (at + 1 == text.size())
                items << QString();
            ++at;
            skipBlanks();
        }
    }
    return items;
}

} // namespace settings
