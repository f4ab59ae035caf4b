#include "platform/GuardedApplication.h"

#include "common/Error.h"
#include "platform/Services.h"

#include <exception>
#include <new>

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
    } catch (const common::Error &e) {
        messages().showError(e.message());
    } catch (const std::bad_alloc &) {
        messages().showError(QStringLiteral("Недостаточно памяти."));
    } catch (const std::exception &e) {
        // The library's own text stays for whoever looks into it.
        messages().showError(
            QStringLiteral("Внутренняя ошибка программы: %1").arg(QString::fromUtf8(e.what())));
    } catch (...) {
        messages().showError(QStringLiteral("Внутренняя ошибка программы."));
    }
}

} // namespace platform
