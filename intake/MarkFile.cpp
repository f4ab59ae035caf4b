#include "intake/MarkFile.h"

#include <QFile>

namespace intake {

std::optional<common::TextFile> readMarkFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return common::TextFile(std::move(bytes));
}

QString barcodeOf(const QString &code)
{
    return code.mid(3, 13);
}

QString modelText(const QString &kind, const QString &introduction)
{
    return QStringLiteral("Остатки. Обувь. ") + kind + QStringLiteral(". ") + introduction;
}

} // namespace intake
