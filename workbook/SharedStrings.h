#pragma once

#include <QHash>
#include <QString>
#include <vector>

namespace workbook {

// The workbook's table of distinct cell texts. Cells refer to a text by its index, so a
// text repeated in every row ("штука", "Без НДС") is stored once.
class SharedStrings {
public:
    // The index of `text`, added at the end when it is new.
    quint32 indexOf(const QString &text);
    const std::vector<QString> &texts() const { return m_texts; }

private:
    QHash<QString, quint32> m_index;
    std::vector<QString> m_texts;
};

} // namespace workbook
