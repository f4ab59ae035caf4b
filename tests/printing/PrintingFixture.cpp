#include "PrintingFixture.h"

#include "CupsPdf.h"

#include "common/SettingsRecord.h"
#include "labelfill/LabelFill.h"
#include "store/MarkRows.h"

#include <QFile>
#include <QRegularExpression>

namespace printingtest {

QString codeOf(int number)
{
    const QString serial = QStringLiteral("SER%1").arg(number, 10, 10, QLatin1Char('0'));
    const QString gtin = QStringLiteral("04601234%1").arg(number % 1000000, 6, 10, QLatin1Char('0'));
    return QStringLiteral("01") + gtin + QStringLiteral("21") + serial + QChar(0x1d)
        + QStringLiteral("91EE06") + QChar(0x1d) + QStringLiteral("92")
        + QStringLiteral("dGVzdGNyeXB0b3RhaWx0ZXN0Y3J5cHRvdGFpbHRlc3Q%1").arg(number % 10);
}

void insertMarks(const QString &rows)
{
    // Inserted from the last row up, so that no id equals its running number.
    for (int i = int(rows.size()) - 1; i >= 0; --i) {
        const QChar kind = rows[i];
        const bool printed = kind == QLatin1Char('x') || kind == QLatin1Char('H') || kind == QLatin1Char('B');
        const bool handedOn = kind == QLatin1Char('h') || kind == QLatin1Char('H');
        const bool modelB = kind == QLatin1Char('b') || kind == QLatin1Char('B');
        marktable::insertMark(i + 1, codeOf(i + 1), modelB ? QStringLiteral("B") : QStringLiteral("A"),
            printed ? QStringLiteral("1") : QStringLiteral("0"),
            handedOn ? QStringLiteral("1") : QStringLiteral("0"));
    }
}

PauseLog::PauseLog(const report::RecordingPrintTarget &printer) : m_printer(printer)
{
    platform::Services services = platform::services();
    m_previous = services;
    services.sleep = this;
    platform::installServices(services);
}

PauseLog::~PauseLog()
{
    platform::installServices(m_previous);
}

void PauseLog::sleepMs(qint64 ms)
{
    labelsBefore << static_cast<int>(m_printer.jobs.size());
    milliseconds << ms;
    if (onPause)
        onPause();
}

PrintingScreenTest::PrintingScreenTest()
{
    folder.copyLabelTemplates();
    printer.renderImages = false;
    window = std::make_unique<TForm1>();
    window->resize(1128, 600);
    window->show();
}

PrintingScreenTest::~PrintingScreenTest()
{
    window.reset();
}

void PrintingScreenTest::writeConfig(const SavedSettings &settings) const
{
    using common::Setting;
    common::SettingsRecord record;
    auto set = [&record](Setting setting, const std::optional<QString> &value) {
        if (value)
            record.setText(setting, *value);
    };
    set(Setting::LabelFormat, settings.format);
    set(Setting::Printer, settings.printer);
    set(Setting::MicroinvestOn, settings.microinvest);
    set(Setting::RollControl, settings.rollControl);
    set(Setting::LabelsPerRoll, settings.labelsPerRoll);
    set(Setting::PauseMinutes, settings.pauseMinutes);
    set(Setting::ModelBeforeNumber, settings.modelBeforeNumber);
    record.write(folder.path());
}

TFrame8 &PrintingScreenTest::openScreen()
{
    mouse::clickPicture(window->findChild<QLabel *>("Image3"), window->findChild<QLabel *>("Image4"));
    if (window->Frame81.isNull())
        throw std::runtime_error("the printing screen did not open");
    // Let the layout give the new screen its size.
    QCoreApplication::processEvents();
    return screen();
}

QList<int> PrintingScreenTest::printedNumbers() const
{
    QList<int> numbers;
    for (const report::RecordedJob &job : printer.jobs)
        numbers << job.pages.value(0).text(QStringLiteral("Memo3")).mid(3).toInt();
    return numbers;
}

QList<int> PrintingScreenTest::flaggedNumbers() const
{
    QList<int> numbers;
    for (const QVariantList &row :
        marktable::rows(QStringLiteral("select Namber from Marking where print = '1' order by Namber")))
        numbers << row.value(0).toInt();
    return numbers;
}

QList<int> PrintingScreenTest::gridPrintedNumbers()
{
    QList<int> numbers;
    for (int r = 1; r < grid().rowCount(); ++r)
        if (grid().cell(store::MarkGridRow::Print, r) == store::YesNoText::Yes)
            numbers << grid().cell(store::MarkGridRow::Namber, r).toInt();
    return numbers;
}

bool PrintingScreenTest::screenConnectionOpen() const
{
    return marktable::screenConnectionOpen("TFrame8");
}

QStringList PrintingScreenTest::column(int c)
{
    QStringList cells;
    for (int r = 0; r < grid().rowCount(); ++r)
        cells << grid().cell(c, r);
    return cells;
}

QString PrintingScreenTest::giveTemplateAUniqueTitle(int formatIndex) const
{
    const QString title = cupspdf::uniqueTitle(QStringLiteral("quillory"));
    const QString path = folder.file(labelfill::templateFileName(formatIndex));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("no template " + path.toStdString());
    QString xml = QString::fromUtf8(file.readAll());
    file.close();
    static const QRegularExpression name(QStringLiteral("(<QuilloryReport [^>]*name=\")[^\"]*\""));
    if (!xml.contains(name))
        throw std::runtime_error("no report name in " + path.toStdString());
    xml.replace(name, QStringLiteral("\\1") + title + QStringLiteral("\""));
    folder.writeFile(labelfill::templateFileName(formatIndex), xml.toUtf8());
    return title;
}

} // namespace printingtest
