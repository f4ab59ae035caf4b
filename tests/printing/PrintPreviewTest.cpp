#include "PrintingFixture.h"

#include "labelfill/A4Sheet.h"
#include "report/Report.h"
#include "store/MarkRows.h"

#include <QFile>
#include <QMouseEvent>

using namespace printingtest;

namespace {

const QString Warning = QStringLiteral(
    "Внимение! Если распечатать этикетку из просмотра, то информация о печати в базу не запишется");

// The texts of the first prepared page, by object name.
class PreviewTexts {
public:
    PreviewTexts(ServiceDoubles &services, const report::TfrxReport &report)
    {
        services.onModal = [this, &report](QDialog &) {
            ++shown;
            pages.clear();
            for (const report::PreparedPage &page : report.preparedPages()) {
                QMap<QString, QStringList> texts;
                for (const auto &object : page.objects) {
                    if (const auto *memo = dynamic_cast<const report::TfrxMemoView *>(object.get()))
                        texts[memo->name()] << memo->text();
                    else if (const auto *code = dynamic_cast<const report::TfrxBarcode2DView *>(object.get()))
                        texts[code->name()] << code->text();
                }
                pages << texts;
            }
        };
    }
    QString text(const QString &name) const { return pages.value(0).value(name).value(0); }

    int shown = 0;
    QList<QMap<QString, QStringList>> pages;
};

class PrintPreview : public PrintingScreenTest {
protected:
    void expectNothingRecorded()
    {
        EXPECT_TRUE(printer.jobs.isEmpty());
        EXPECT_TRUE(gridPrintedNumbers().isEmpty());
        EXPECT_TRUE(flaggedNumbers().isEmpty());
        EXPECT_EQ(ui().Label11->text(), "Напечатанно 0 из 3");
        EXPECT_EQ(ui().Label12->text(), "0");
        EXPECT_EQ(ui().Label13->text(), "Label13");
    }
    void doubleClickCell(int row, int column)
    {
        const QPoint at = grid().visualRect(grid().model()->index(row, column)).center();
        QMouseEvent event(QEvent::MouseButtonDblClick, at, grid().viewport()->mapToGlobal(at), Qt::LeftButton,
            Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid().viewport(), &event);
    }
};

} // namespace

TEST_F(PrintPreview, ShowsTheCurrentRowAsItWouldPrintAndRecordsNothing)
{
    insertMarks("...");
    writeConfig({});
    openScreen();
    PreviewTexts preview(services, *window->frxReport1);
    grid().setRow(2);

    clickPreview();

    EXPECT_EQ(services.messagesShown, QStringList { Warning });
    ASSERT_EQ(preview.shown, 1);
    EXPECT_EQ(preview.text("Barcode2D1"), codeOf(2));
    EXPECT_EQ(preview.text("Memo3"), "№: 2");
    EXPECT_EQ(preview.text("Memo1"), "Модель: A");
    EXPECT_EQ(preview.text("Memo4"), codeOf(2).left(31));
    expectNothingRecorded();
}

TEST_F(PrintPreview, ADoubleClickPreviewsTheRowClicked)
{
    insertMarks("...");
    writeConfig({});
    openScreen();
    PreviewTexts preview(services, *window->frxReport1);
    grid().setRow(1);

    doubleClickCell(3, 1);

    EXPECT_EQ(services.messagesShown, QStringList { Warning });
    ASSERT_EQ(preview.shown, 1);
    EXPECT_EQ(preview.text("Barcode2D1"), codeOf(3));
    EXPECT_EQ(preview.text("Memo3"), "№: 3");
    expectNothingRecorded();
}

TEST_F(PrintPreview, TheWarningComesFirstAndEachPreviewLoadsTheTemplateAfresh)
{
    insertMarks("...");
    writeConfig({});
    openScreen();
    PreviewTexts preview(services, *window->frxReport1);
    grid().setRow(1);
    clickPreview();
    ASSERT_EQ(preview.shown, 1);

    // Gone while the warning is open: the load that follows finds no template.
    services.onMessage = [this](const QString &text) {
        if (text == Warning)
            QFile::remove(folder.file("label/Barcodelable58x40.fr3"));
    };
    clickPreview();
    EXPECT_EQ(preview.shown, 1);
    EXPECT_EQ(services.shown,
        QStringList({ "message: " + Warning, "modal", "message: " + Warning, "message: Ошибка печати!" }));
    expectNothingRecorded();
}

TEST_F(PrintPreview, WithoutASavedFormatAnEmptyListShowsTheHeaderRowOnTheDefaultPage)
{
    openScreen();
    PreviewTexts preview(services, *window->frxReport1);
    clickPreview();
    ASSERT_EQ(preview.shown, 1);
    EXPECT_EQ(preview.pages.value(0).keys(), QStringList({ "Barcode2D1", "Memo3", "Memo4" }));
    EXPECT_EQ(preview.text("Barcode2D1"), "Марка");
    EXPECT_EQ(preview.text("Memo3"), "№: №");
}

TEST_F(PrintPreview, TheA4SheetShowsOneLabelOfTheCurrentRow)
{
    insertMarks("...");
    SavedSettings a4;
    a4.format = "7";
    writeConfig(a4);
    openScreen();
    window->a4.arr.assign(5, {});
    PreviewTexts preview(services, *window->frxReport1);
    grid().setRow(3);

    clickPreview();

    ASSERT_EQ(preview.shown, 1);
    EXPECT_EQ(preview.pages.value(0).value("Barcode2D1"), QStringList { codeOf(3) });
    EXPECT_EQ(preview.pages.value(0).value("Memo3"), QStringList { "№ этикетки: 3" });
    EXPECT_EQ(window->a4.arr.size(), 1u);
    expectNothingRecorded();
}
