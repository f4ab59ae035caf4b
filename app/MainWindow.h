#pragma once

#include "labelfill/A4Sheet.h"
#include "widgets/ScreenHost.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>

#include <memory>

namespace Ui {
class TForm1;
}
namespace widgets {
class PicturePair;
} // namespace widgets

class TFrame7;
class TFrame8;
class TFrame9;
namespace report {
class TfrxReport;
class TfrxUserDataSet;
} // namespace report

// The main window: the side panel of picture buttons and the exchange of screens in the
// client area. At most one screen frame lives at a time, held in one of the four slots.
// It owns the report pair and the A4 data and hands them, with itself as host, to the
// screens that print.
class TForm1 : public QMainWindow, public widgets::ScreenHost {
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // The screen slots: empty, or a live frame.
    QPointer<TFrame9> Frame91;
    QPointer<TFrame8> Frame81;
    QPointer<TFrame7> Frame71;
    QPointer<QWidget> Frame111;

    // The report component of every label preview and print, the data set of the A4
    // sheet and the A4 data its value handler serves; all owned by the window.
    report::TfrxReport *frxReport1 = nullptr;
    report::TfrxUserDataSet *frxUserDataSet1 = nullptr;
    labelfill::A4Data a4;
    labelfill::ReportPair reportPair();

    // Frees every screen frame, in the order Frame91, Frame71, Frame81, Frame111; each slot is
    // empty before its frame goes.
    void frameclose();
    // Creates Marking.mdb with its table (throws on failure).
    void creatBased();
    // The free notification: empties each slot that the exchange filled with the component.
    void Notification(QObject *component);
    // A screen freeing itself from its own handler: its slot is emptied now and the
    // frame is deleted once the handler has returned.
    void releaseScreen(QWidget *frame) override;
    void closeProgram() override;

    // Screen openers (side panel) and the exit button.
    void Image2Click();
    void Image4Click();
    void Image8Click();
    void Image10Click();
    void Image14Click();

    // The client area in which screens are placed.
    QWidget *clientArea() const;
    const widgets::PicturePair *sidePanelButton(int index) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
    void buildSidePanel();
    // The exchange of screens: free the open screen, create the frame into the slot, ask
    // for its free notification and place it with client alignment.
    template <typename Frame, typename Slot>
    Frame *exchangeScreen(
        QPointer<Slot> &slot, QPointer<QObject> &held, const std::function<Frame *()> &create);
    void placeScreen(QWidget *frame);
    void keepVersionAtBottom();
    void keepOuterMinimum();

    std::unique_ptr<Ui::TForm1> ui;
    QList<widgets::PicturePair *> m_sidePanel;
    QSize m_clientSizeAtShow;
    // The frame of each slot that the exchange filled, as a plain object: the free
    // notification compares these, so a frame in its destructor is never cast to its type.
    QPointer<QObject> m_held91;
    QPointer<QObject> m_held81;
    QPointer<QObject> m_held71;
    QPointer<QObject> m_held111;
    // Frames released but not deleted yet: they go before the window's own parts.
    QList<QPointer<QObject>> m_released;
};
