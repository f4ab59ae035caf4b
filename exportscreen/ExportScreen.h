#pragma once

#include "microinvest/ConnectionTarget.h"
#include "store/MarkStore.h"

#include <QWidget>

#include <memory>

namespace Ui {
class TFrame11;
}
namespace widgets {
class StringGrid;
} // namespace widgets
namespace exportscreen {
class GoodsGroupSource;
struct GroupTreeChoice;
} // namespace exportscreen

// The export screen: a copy of Marking with its flags, the target, the model and the
// target's own fields, the goods-group tree of the Microinvest exchange, and the counters.
// "Выгрузить" hands the marks on to the chosen target.
class TFrame11 : public QWidget {
    Q_OBJECT
public:
    explicit TFrame11(QWidget *parent = nullptr);
    ~TFrame11() override;

    // The opener's filling (after the main window has placed the screen). The goods-group
    // tree's data objects belong to `dataOwner`, the main window.
    void open(QObject &dataOwner);

    // "Выгрузить": checks the choices, then runs the target's operation.
    void Button1Click();
    // The target switch: the fields of "Ввод в оборот" take the object list's place.
    void ComboBox1Change();
    // "Скрыть список групп".
    void CheckBox2Click();
    // "Разбить документ ввода": the count per file is editable only while it is ticked.
    void CheckBox3Click();
    void FrameResize();

    // Fills CHGGTV with the goods groups. The nodes' data objects belong to `dataOwner`
    // (the main window), not to the screen. Shows the failure's message and returns false
    // when the build fails; the nodes added so far stay.
    bool FillGroupTree(const exportscreen::GroupTreeChoice &choice, exportscreen::GoodsGroupSource &groups,
        QObject &dataOwner);

    // The Microinvest connection's four settings, kept by the opener for the exchange.
    void setMicroinvestFields(const microinvest::ConnectionFields &fields) { m_microinvestFields = fields; }
    const microinvest::ConnectionFields &microinvestFields() const { return m_microinvestFields; }

    Ui::TFrame11 &form() { return *ui; }
    widgets::StringGrid &grid();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The targets' operations. Each reads the choices and the grid from this screen and
    // reports through message boxes; an error it lets out reaches the caller. Sigma is false
    // when the workbook was not saved (the cause then in the log).
    virtual void Microinvest();
    virtual bool Sigma();
    virtual void Oborot();
    virtual void OborotN();

    // False after telling the operator that a choice is missing.
    bool choicesMade() const;
    void runMicroinvest();
    void runSigma();
    void runIntroduction();
    // Oborot (one document) or OborotN (split documents).
    void writeIntroduction(bool split);

    std::unique_ptr<Ui::TFrame11> ui;
    store::LocalConnection ADOConnection1;
    microinvest::ConnectionFields m_microinvestFields;
};
