#pragma once

#include "store/MarkStore.h"

#include <QWidget>
#include <memory>

namespace Ui {
class TFrame9;
}
namespace widgets {
class PicturePair;
} // namespace widgets

// The mark-file loading screen: pick a text file of codes, see it as a numbered list,
// write it into Marking with continued numbering, optionally emptying the table first.
class TFrame9 : public QWidget {
    Q_OBJECT
public:
    explicit TFrame9(QWidget *parent = nullptr);
    ~TFrame9() override;

    // The opener's filling (after the main window has placed the screen).
    void open();

    // "Выбрать файл" and "Записать в базу".
    void Image2Click();
    void Image4Click();

    Ui::TFrame9 &form() { return *ui; }

private:
    std::unique_ptr<Ui::TFrame9> ui;
    store::LocalConnection ADOConnection1;
    widgets::PicturePair *m_choose = nullptr;
    widgets::PicturePair *m_write = nullptr;
};
