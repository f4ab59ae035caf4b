#pragma once

class QWidget;

namespace widgets {

// What a screen asks of the window that placed it. The main window implements it and hands it
// to each screen at creation, so that no screen knows the main window.
class ScreenHost {
public:
    // A screen freeing itself from its own handler: its slot is emptied now and the frame is
    // deleted once the handler has returned.
    virtual void releaseScreen(QWidget *screen) = 0;
    // Closes the program's window.
    virtual void closeProgram() = 0;

protected:
    ~ScreenHost() = default;
};

} // namespace widgets
