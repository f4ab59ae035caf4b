#pragma once

#include <QString>
#include <stdexcept>

namespace workbook {

// What an automation call raises when the program asks what it never should (a cell outside
// the sheet, a workbook that is not open, a call after Quit): a fault of the program, not of
// the machine, which the screen's guard logs. A save that fails is no such fault: saveas
// returns false. The message says what went wrong for the log.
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
