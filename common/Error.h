#pragma once

#include <QDebug>
#include <QString>

#include <exception>
#include <stdexcept>

namespace common {

// An error that the program raises for the default exception dialog; its message is
// shown to the operator as it stands.
class Error : public std::runtime_error {
public:
    explicit Error(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) { }
    // The whole message, also past a NUL character that what() stops at.
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The whole text of an exception: an Error's message, else what().
inline QString errorText(const std::exception &error)
{
    if (const auto *own = dynamic_cast<const Error *>(&error))
        return own->message();
    return QString::fromUtf8(error.what());
}

// Leaves the cause of a failure in the log where a screen shows its own message instead.
inline void logFailure(const char *what, const QString &cause)
{
    qWarning().noquote() << what << "failed:" << cause;
}
inline void logFailure(const char *what, const std::exception &error)
{
    logFailure(what, errorText(error));
}

} // namespace common
