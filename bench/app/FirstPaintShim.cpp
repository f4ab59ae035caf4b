// Preloaded (LD_PRELOAD) into a program that the start-up benchmark starts: once the program's
// first window has been painted and its event loop is back, writes the monotonic time in
// nanoseconds and the peak resident memory in KiB to the file named by QUILLORY_FIRST_PAINT,
// then ends the process. The program itself knows nothing of it.
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

long long peakKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoll(line.substr(6));
    }
    return 0;
}

void recordAndEnd()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long nanoseconds = now.tv_sec * 1000000000LL + now.tv_nsec;
    if (FILE *file = std::fopen(qgetenv("QUILLORY_FIRST_PAINT").constData(), "w")) {
        std::fprintf(file, "%lld %lld\n", nanoseconds, peakKiB());
        std::fclose(file);
    }
    _exit(0);
}

// A widget's paint event starts the watch; the zero timer then fires only when the event loop
// is back, that is, after the whole window has been painted and handed to the screen.
class FirstPaint final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_armed && event->type() == QEvent::Paint && watched->isWidgetType()) {
            m_armed = true;
            QTimer::singleShot(0, this, &recordAndEnd);
        }
        return false;
    }

private:
    bool m_armed = false;
};

void watchForFirstPaint()
{
    if (qEnvironmentVariableIsEmpty("QUILLORY_FIRST_PAINT"))
        return;
    QCoreApplication::instance()->installEventFilter(new FirstPaint(QCoreApplication::instance()));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchForFirstPaint)
