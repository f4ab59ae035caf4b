#pragma once

#include <QString>
#include <stdexcept>

namespace platform {

// An error that the program raises for the default exception dialog; its message is
// shown to the operator as it stands.
class Error : public std::runtime_error {
public:
    explicit Error(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    // The whole message, also past a NUL character that what() stops at.
    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace platform
