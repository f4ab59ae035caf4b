#include <QApplication>

#include <cstdlib>

// The readers use Qt's text, font and widget classes: one application for the whole run,
// on the offscreen platform.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication application(*argc, *argv);
    return 0;
}
