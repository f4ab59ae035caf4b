#include "intake/MarkWriter.h"

#include "common/Error.h"
#include "common/WholeNumber.h"
#include "intake/MarkFile.h"

#include <limits>

namespace intake {

bool MarkWriter::clear()
{
    m_connection.openOrThrow();
    return store::MarkStore(m_connection).clear();
}

std::optional<QString> MarkWriter::highestNumber()
{
    m_connection.openOrThrow();
    return store::MarkStore(m_connection).highestNumber();
}

QString MarkWriter::nextNumber(const QString &number)
{
    const qint64 value = common::StrToInt64(number);
    if (value == std::numeric_limits<qint64>::max())
        throw common::Error(QStringLiteral("'%1' is not a valid integer value").arg(number));
    return QString::number(value + 1);
}

MarkWriter::Result MarkWriter::write(
    QString number, int count, const std::function<QString(int)> &code, const QString &model)
{
    m_connection.openOrThrow();
    store::MarkStore marks(m_connection);
    if (!marks.prepareInsert())
        return Result::WriteFailed;
    store::CommitBatch batch(marks);
    qint64 value = 0;
    for (int i = 0; i < count; ++i) {
        // After the stored maximum every number is one of ours: counted on, not read again.
        if (i == 0) {
            number = nextNumber(number);
            value = number.toLongLong();
        } else if (value == std::numeric_limits<qint64>::max()) {
            nextNumber(number); // throws its error
        } else {
            number = QString::number(++value);
        }
        const QString markCode = code(i);
        if (!marks.insert(number, markCode, model, barcodeOf(markCode)) || !batch.rowDone())
            return Result::WriteFailed;
    }
    // Rows are stored only once their batch is committed: a failed commit is a failed write.
    return batch.finish() ? Result::Done : Result::WriteFailed;
}

} // namespace intake
