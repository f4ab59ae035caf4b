#pragma once

#include "labelfill/A4Sheet.h"

#include <QWidget>

#include <memory>

class TTreeNode;
namespace Ui {
class TFrame7;
}
namespace common {
class SettingsRecord;
}
namespace widgets {
class ScreenHost;
}

// The settings screen: label format, printer, roll control, pause and model option, the
// Microinvest connection, a sample label to preview or test-print, and the save that
// starts the program afresh.
class TFrame7 : public QWidget {
    Q_OBJECT
public:
    // The sample label goes on the main window's report pair; the save asks the host to free
    // the screen and close the program.
    TFrame7(const labelfill::ReportPair &pair, widgets::ScreenHost &host, QWidget *parent = nullptr);
    ~TFrame7() override;

    // The opener's filling (after the main window has placed the screen): the format and
    // printer lists and the saved settings.
    void open();

    // "Просмотреть", "Тестовая печать", "Сохранить".
    void Button1Click();
    void Button2Click();
    void Button3Click();
    // Roll control: the roll fields follow the box.
    void CheckBox2Click();
    // The hints show once the pointer has been over their box.
    void CheckBox2MouseMove();
    void CheckBox3MouseMove();

    // Microinvest switch: shows or hides the connection fields and their two buttons.
    void CheckBox1Click();
    // Microinvest controls (MicroinvestControls.cpp): "Тест связи", "Очистить таблицу", and
    // the goods-group tree with the saved groups checked (run by the opener).
    void Button4Click();
    void Button5Click();
    void Button6Click();

    Ui::TFrame7 &form() { return *ui; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void readSettings(const common::SettingsRecord &settings);
    void fillPrinterList();
    // The checked nodes of the goods-group tree, in display order.
    QList<const TTreeNode *> checkedGroups() const;
    // The chosen format index, or -1 after telling the operator that none is chosen.
    int chosenFormat() const;

    std::unique_ptr<Ui::TFrame7> ui;
    labelfill::ReportPair m_report;
    widgets::ScreenHost &m_host;
};
