#pragma once

#include "labelfill/A4Sheet.h"
#include "store/MarkStore.h"

#include <QWidget>
#include <memory>

namespace Ui {
class TFrame8;
}
namespace widgets {
class PicturePair;
class ScreenHost;
class StringGrid;
} // namespace widgets
namespace labelfill {
struct LabelSettings;
}

// The printing screen: a copy of Marking with its print and hand-on flags, the print type,
// the model filter and conditions, the search, the counters, and in hidden fields the
// saved print settings that the label fill, the preview and the print run read.
class TFrame8 : public QWidget {
    Q_OBJECT
public:
    // The screen prints on the main window's report pair and asks the host to free it.
    TFrame8(const labelfill::ReportPair &pair, widgets::ScreenHost &host, QWidget *parent = nullptr);
    ~TFrame8() override;

    // The opener's filling (after the main window has placed the screen).
    void open();

    void ComboBox1Change();
    void FrameResize();
    void SearchClick();
    void SearchKeyDown(int key);

    // "Закрыть": frees the screen once the click has been handled.
    void Image4Click();
    // "Печать": the print run.
    void Image5Click();
    // "Просмотр" and a double click in the grid: the preview of the current row.
    void Image6Click();
    void StringGrid1DblClick();

    // Produces the label of grid row j (record `len` of the A4 sheet), marks the row printed
    // and moves the counters on. Shows "Ошибка печати!" and returns false when it fails.
    bool Print(int j, int len);
    // The preview of grid row j; records nothing.
    void Priw(int j);

    Ui::TFrame8 &form() { return *ui; }
    widgets::StringGrid &grid();
    // The hidden fields the label fill reads.
    labelfill::LabelSettings labelSettings() const;
    // Whether the opener tried to read the marks and failed: the grid is not the table.
    bool listUnread() const { return m_listUnread; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // False when a query failed: the opener ends there.
    bool readMarks();
    void readSettings();
    void showCounter();
    void showPrintedOf();
    void preview();

    std::unique_ptr<Ui::TFrame8> ui;
    labelfill::ReportPair m_report;
    widgets::ScreenHost &m_host;
    store::LocalConnection ADOConnection1;
    widgets::PicturePair *m_preview = nullptr;
    widgets::PicturePair *m_print = nullptr;
    widgets::PicturePair *m_close = nullptr;
    bool m_listUnread = false;
};
