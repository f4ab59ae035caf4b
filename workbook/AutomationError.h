#pragma once

#include <QString>
#include <stdexcept>

namespace workbook {

// What an automation call raises when it cannot do what was asked, as the spreadsheet
// program raises an error through its automation interface. The caller's guard decides
// what the operator sees; the message says what went wrong for the log.
class AutomationError : public std::runtime_error {
public:
    explicit AutomationError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace workbook
