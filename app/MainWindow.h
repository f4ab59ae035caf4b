#pragma once

#include <QMainWindow>
#include <QPointer>

#include <memory>

namespace Ui {
class TForm1;
}
namespace common {
class PicturePair;
}

class TFrame7;
class TFrame8;
class TFrame9;
namespace report {
class TfrxReport;
class TfrxUserDataSet;
} // namespace report

// The main window: the side panel of picture buttons and the exchange of screens in the
// client area. At most one screen frame lives at a time, held in one of the four slots.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // The screen slots: empty, or a live frame.
    QPointer<TFrame9> Frame91;
    QPointer<TFrame8> Frame81;
    QPointer<TFrame7> Frame71;
    QPointer<QWidget> Frame111;

    // The report component of every label preview and print, and the data set of the A4
    // sheet; both owned by the window.
    report::TfrxReport *frxReport1 = nullptr;
    report::TfrxUserDataSet *frxUserDataSet1 = nullptr;

    // Frees every screen frame, in the order Frame91, Frame71, Frame81, Frame111.
    void frameclose();
    // Creates Marking.mdb with its table (throws on failure).
    void creatBased();
    // The free notification: empties each slot that holds the component.
    void Notification(QObject *component);
    // A screen freeing itself from its own handler: its slot is emptied now and the
    // frame is deleted once the handler has returned.
    void releaseScreen(QWidget *frame);

    // Screen openers (side panel) and the exit button.
    void Image2Click();
    void Image4Click();
    void Image8Click();
    void Image10Click();
    void Image14Click();

    // The client area in which screens are placed.
    QWidget *clientArea() const;
    const common::PicturePair *sidePanelButton(int index) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
    void buildSidePanel();
    // Steps 1 to 3 of the exchange: free the open screen, create the frame into the
    // slot, ask for its free notification and place it with client alignment.
    template <typename Frame, typename Slot> Frame *exchangeScreen(QPointer<Slot> &slot);
    void placeScreen(QWidget *frame);
    void keepVersionAtBottom();
    void keepOuterMinimum();

    std::unique_ptr<Ui::TForm1> ui;
    QList<common::PicturePair *> m_sidePanel;
    QSize m_clientSizeAtShow;
};

// The one main window.
extern TForm1 *Form1;
