#include "workbook/SharedStrings.h"

namespace workbook {

quint32 SharedStrings::indexOf(const QString &text)
{
    const auto found = m_index.constFind(text);
    if (found != m_index.constEnd())
        return found.value();
    const auto index = static_cast<quint32>(m_texts.size());
    m_index.insert(text, index);
    m_texts.push_back(text);
    return index;
}

} // namespace workbook
