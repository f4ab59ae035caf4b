#pragma once

#include "store/MarkStore.h"

#include <QString>
#include <functional>

namespace intake {

// Writes loaded codes into Marking, numbering on from the highest stored Namber.
class MarkWriter {
public:
    enum class Result { Done, ClearFailed, WriteFailed };

    explicit MarkWriter(store::LocalConnection &connection) : m_connection(connection) { }

    // "delete from marking". The connection is opened unguarded: a file that cannot be
    // opened throws common::Error.
    bool clear();
    // The next running number's base: max(namber) as text, "0" for an empty table.
    // Empty optional when the query fails.
    std::optional<QString> highestNumber();
    // Writes count codes, code(i) for i in [0, count), numbered after `number`. A stored
    // maximum that is not a whole number in 64 bits throws common::Error before any row.
    Result write(QString number, int count, const std::function<QString(int)> &code, const QString &model);

    // The running number after `number`; throws common::Error "'<number>' is not a valid
    // integer value" when `number` is no whole number or has no successor in 64 bits.
    static QString nextNumber(const QString &number);

private:
    store::LocalConnection &m_connection;
};

} // namespace intake
