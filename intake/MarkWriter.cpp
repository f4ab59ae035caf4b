#include "intake/MarkWriter.h"

#include "common/WholeNumber.h"
#include "intake/MarkFile.h"

#include <QSqlQuery>

namespace intake {
namespace {

// A null QString binds as SQL NULL; the store keeps empty texts for blank lines.
QString text(const QString &value) { return value.isNull() ? QStringLiteral("") : value; }

} // namespace

bool MarkWriter::clear()
{
    m_connection.openOrThrow();
    QSqlQuery query(m_connection.database());
    return query.exec(QStringLiteral("delete from marking"));
}

std::optional<QString> MarkWriter::highestNumber()
{
    m_connection.openOrThrow();
    QSqlQuery query(m_connection.database());
    if (!query.exec(QStringLiteral("select max(namber) from marking")) || !query.next())
        return std::nullopt;
    const QVariant value = query.value(0);
    if (value.isNull())
        return QStringLiteral("0");
    // A whole double reads as its integer text ("41", not "41.0").
    const double number = value.toDouble();
    if (value.typeId() == QMetaType::Double && number == static_cast<double>(static_cast<qlonglong>(number)))
        return QString::number(static_cast<qlonglong>(number));
    return value.toString();
}

MarkWriter::Result MarkWriter::write(QString number, int count, const std::function<QString(int)> &code,
                                     const QString &model)
{
    m_connection.openOrThrow();
    QSqlQuery insert(m_connection.database());
    // Values are bound: an apostrophe anywhere in a code is stored as it stands.
    if (!insert.prepare(QStringLiteral(
            "INSERT INTO Marking ( [Namber],[Marking], [model], [size],[price],[barcode],[print],"
            "[unload],[goodid],[goodname],[goodcode],[objectid]) VALUES (?,?,?, '-','Нет',?,'0','0',"
            "'0','0','0','0')")))
        return Result::WriteFailed;
    store::CommitBatch batch(m_connection.database());
    for (int i = 0; i < count; ++i) {
        number = QString::number(common::StrToInt(number) + 1);
        const QString markCode = code(i);
        insert.bindValue(0, number);
        insert.bindValue(1, text(markCode));
        insert.bindValue(2, text(model));
        insert.bindValue(3, text(barcodeOf(markCode)));
        if (!insert.exec() || !batch.rowDone())
            return Result::WriteFailed;
    }
    // Rows are stored only once their batch is committed: a failed commit is a failed write.
    return batch.finish() ? Result::Done : Result::WriteFailed;
}

} // namespace intake
