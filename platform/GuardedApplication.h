#pragma once

#include <QApplication>

namespace platform {

// Stands in for the platform's default exception dialog: an exception that escapes an
// event handler is shown in a modal error box and the program runs on.
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// Shows the message of the exception in flight the way the default dialog would.
void reportUnhandledException(std::exception_ptr error);

} // namespace platform
