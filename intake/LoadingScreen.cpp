#include "intake/LoadingScreen.h"

#include "common/Error.h"
#include "intake/MarkFile.h"
#include "intake/MarkWriter.h"
#include "platform/Services.h"
#include "widgets/PicturePair.h"
#include "widgets/ScreenTitle.h"

#include "ui_Unit9.h"

#include <QUuid>

#include <charconv>
#include <type_traits>

namespace {
const QStringList FootwearKinds = { QStringLiteral("Мужская"), QStringLiteral("Женская"),
    QStringLiteral("Детская"), QStringLiteral("Унисекс") };
const QStringList IntroductionWays = { QStringLiteral("Ввезен в РФ"), QStringLiteral("Произведен в РФ") };
} // namespace

TFrame9::TFrame9(QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::TFrame9>()),
      ADOConnection1(QStringLiteral("TFrame9.ADOConnection1.") + QUuid::createUuid().toString())
{
    ui->setupUi(this);
    widgets::showScreenTitle(*ui->Label5);

    m_choose = new widgets::PicturePair(
        ui->Image1, ui->Image2, widgets::Glyph::TrayDown, QStringLiteral("Выбрать файл"), this);
    m_write = new widgets::PicturePair(
        ui->Image3, ui->Image4, widgets::Glyph::Floppy, QStringLiteral("Записать в базу"), this);
    connect(m_choose, &widgets::PicturePair::clicked, this, &TFrame9::Image2Click);
    connect(m_write, &widgets::PicturePair::clicked, this, &TFrame9::Image4Click);
    ui->StringGrid1->setColumnCount(2);
    ui->StringGrid1->setRowCount(1);
}

TFrame9::~TFrame9() = default;

void TFrame9::open()
{
    widgets::StringGrid &grid = *ui->StringGrid1;
    grid.setCell(0, 0, QStringLiteral("№"));
    grid.setCell(1, 0, QStringLiteral("Марка"));
    grid.setColumnWidth(1, grid.width() - grid.columnWidth(0));
    ui->ComboBox1->addItems(FootwearKinds);
    ui->ComboBox2->addItems(IntroductionWays);
    ui->ComboBox1->setCurrentIndex(-1);
    ui->ComboBox2->setCurrentIndex(-1);
}

void TFrame9::Image2Click()
{
    widgets::StringGrid &grid = *ui->StringGrid1;
    grid.setRowCount(1);
    const QString path = platform::fileDialog().openFileName();
    if (path.isEmpty())
        return;
    const auto loadError = [] { platform::messages().showMessage(QStringLiteral("Ошибка загрузки файла")); };
    // A file larger than memory fails here like any unreadable one.
    try {
        const std::optional<common::TextFile> text = intake::readMarkFile(path);
        if (!text)
            return loadError();
        // Each line goes from the file's text straight into the grid's packed cells; the bytes
        // of an ASCII file are kept whole and its lines are not copied.
        common::StringGridModel::RowAppender rows(grid.cells());
        rows.keepLatin1(text->asciiBytes());
        qsizetype number = 0;
        char digits[24];
        // A file that does not fit shows none of its rows: the appender drops them.
        text->forEachLine([&](auto line) {
            rows.startRow();
            const char *const end = std::to_chars(digits, digits + sizeof digits, ++number).ptr;
            rows.setPackedLatin1(0, QLatin1StringView(digits, end));
            if constexpr (std::is_same_v<decltype(line), QLatin1StringView>)
                rows.setPackedLatin1(1, line);
            else
                rows.setPacked(1, line);
        });
        rows.finish();
    } catch (const std::bad_alloc &e) {
        common::logFailure("Mark file", e);
        loadError();
    }
}

void TFrame9::Image4Click()
{
    intake::MarkWriter writer(ADOConnection1);
    auto stop = [this](const QString &message) {
        platform::messages().showMessage(message);
        ADOConnection1.close();
    };
    if (ui->CheckBox1->isChecked() && !writer.clear())
        return stop(QStringLiteral("Ошибка очистки базы!"));
    const std::optional<QString> highest = writer.highestNumber();
    if (!highest)
        return stop(QStringLiteral("Ошибка записи!"));
    ADOConnection1.close();

    const QString model = intake::modelText(ui->ComboBox1->currentText(), ui->ComboBox2->currentText());
    const widgets::StringGrid &grid = *ui->StringGrid1;
    const int dataRows = grid.rowCount() - 1;
    const auto result = writer.write(
        *highest, dataRows, [&grid](int i) { return grid.cell(1, i + 1); }, model);
    if (result != intake::MarkWriter::Result::Done)
        return stop(QStringLiteral("Ошибка записи!"));
    // A failure is reported with the connection still open; success after closing it.
    ADOConnection1.close();
    platform::messages().showMessage(QStringLiteral("Готово!"));
}
