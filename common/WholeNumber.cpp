#include "common/WholeNumber.h"

#include "common/Error.h"

#include <QLocale>

#include <cmath>

namespace common {
namespace {

[[noreturn]] void notAnInteger(const QString &text)
{
    throw common::Error(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

constexpr double LargestExactWhole = 9007199254740992.0; // 2^53

// Qt's reading ends at a NUL and drops what follows unread: such a text is no whole number.
bool holdsNul(const QString &text)
{
    return text.contains(QChar::Null);
}

} // namespace

int StrToInt(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok || holdsNul(text))
        notAnInteger(text);
    return value;
}

qint64 StrToInt64(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    if (!ok || holdsNul(text))
        notAnInteger(text);
    return value;
}

std::optional<qint64> wholeNumber(double value)
{
    if (!std::isfinite(value) || value != std::trunc(value) || std::fabs(value) > LargestExactWhole)
        return std::nullopt;
    return static_cast<qint64>(value);
}

std::optional<QString> wholeNumberText(double value)
{
    const std::optional<qint64> whole = wholeNumber(value);
    return whole ? std::optional<QString>(QString::number(*whole)) : std::nullopt;
}

QString realText(double value)
{
    if (std::optional<QString> whole = wholeNumberText(value))
        return *std::move(whole);
    // What QVariant gives for a double, and so QSqlQuery::value() for a REAL.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace common
