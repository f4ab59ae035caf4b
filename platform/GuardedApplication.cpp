#include "platform/GuardedApplication.h"

#include "platform/Error.h"
#include "platform/Services.h"

#include <exception>

namespace platform {

GuardedApplication::GuardedApplication(int &argc, char **argv) : QApplication(argc, argv) { }

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportUnhandledException(std::current_exception());
        return false;
    }
}

void reportUnhandledException(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Error &e) {
        messages().showError(e.message());
    } catch (const std::exception &e) {
        messages().showError(QString::fromUtf8(e.what()));
    } catch (...) {
        messages().showError(QStringLiteral("Unknown error"));
    }
}

} // namespace platform
