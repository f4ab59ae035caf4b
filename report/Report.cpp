/*
 * Loads label templates, fills them and lays them out onto prepared sheets, then prints or
 * previews them. PrepareReport walks the template pages. A page without a data band becomes one
 * sheet; a band page walks its data set and places one copy of the band's objects per record into
 * a grid of cells, starting a new sheet when one is full. takeObjects clones each object, expands
 * "[Name]" placeholders through OnGetValue, and encodes 2D barcodes. The prepared pages then go to
 * the installed print target or to the modal preview.
 */
#include "report/Report.h"

#include "common/Error.h"
#include "common/FailureCause.h"
#include "platform/Services.h"
#include "report/PreviewWindow.h"
#include "report/PrintTarget.h"
#include "report/ReportFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cmath>

namespace report {

TfrxUserDataSet::TfrxUserDataSet(const QString &userName, QObject *parent)
    : QObject(parent), UserName(userName)
{
    setObjectName(userName);
}

int TfrxUserDataSet::recordCount() const
{
    // Only reCount walks records, and a negative count walks none.
    return RangeEnd == reCount ? std::max(0, RangeEndCount) : 0;
}

TfrxReport::TfrxReport(QObject *parent) : QObject(parent) { }

TfrxReport::~TfrxReport() = default;

void TfrxReport::clear()
{
    pages.clear();
    ReportOptions.Name.clear();
}

void TfrxReport::LoadFromFile(const QString &path, bool failIfNotFound)
{
    // Emptied first, so a failed load leaves no half of the previous template behind.
    clear();
    if (!QFileInfo::exists(path)) {
        if (failIfNotFound)
            throw common::Error(QStringLiteral("Файл шаблона не найден: %1").arg(path));
        return;
    }
    QFile file(path);
    // Reset so the code read after a failed open belongs to this open.
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        const int error = errno;
        throw common::Error(
            QStringLiteral("Шаблон %1 не открывается: %2").arg(path, common::fileErrorCause(file, error)));
    }
    loadFromXml(file.readAll(), path);
}

void TfrxReport::loadFromXml(const QByteArray &xml, const QString &sourceName)
{
    clear();
    ReportFileContent content;
    try {
        content = parseReportFile(xml);
    } catch (const common::Error &e) {
        throw common::Error(QStringLiteral("Шаблон %1 не прочитан: %2").arg(sourceName, e.message()));
    }
    if (!passwordMatches(content.passwordHash, ReportOptions.HiddenPassword))
        throw common::Error(QStringLiteral("Шаблон %1: неверный пароль").arg(sourceName));
    pages = std::move(content.pages);
    // Without a name in the template, the file's base name is used: "labels/box.fr3" gives "box".
    ReportOptions.Name = content.name.isEmpty() ? QFileInfo(sourceName).completeBaseName() : content.name;
}

TfrxView *TfrxReport::FindObject(const QString &name) const
{
    const auto findIn = [&name](const ViewList &objects) -> TfrxView * {
        for (const auto &object : objects)
            if (object->name() == name)
                return object.get();
        return nullptr;
    };
    // Each page's own objects are searched before its band's, page by page, and the first match
    // wins.
    for (const auto &page : pages) {
        if (TfrxView *found = findIn(page->objects))
            return found;
        if (page->band)
            if (TfrxView *found = findIn(page->band->objects))
                return found;
    }
    return nullptr;
}

void TfrxReport::addDataSet(TfrxUserDataSet *dataSet)
{
    // Null and repeated sets are ignored. QPointer lets a destroyed set read as null, so dataSet
    // skips it.
    if (dataSet && std::find(m_dataSets.begin(), m_dataSets.end(), dataSet) == m_dataSets.end())
        m_dataSets.push_back(dataSet);
}

TfrxUserDataSet *TfrxReport::dataSet(const QString &userName) const
{
    for (const QPointer<TfrxUserDataSet> &set : m_dataSets)
        if (set && set->UserName == userName)
            return set.data();
    return nullptr;
}

void TfrxReport::PrepareReport(bool clearLastReport)
{
    // Every preparation starts from nothing: the pages of a failed one are of no use.
    Q_UNUSED(clearLastReport);
    m_prepared.clear();
    try {
        for (const auto &page : pages) {
            if (page->band)
                prepareBand(*page);
            else
                newSheet(*page);
        }
    } catch (...) {
        // Cleared again, so preparedPages never holds a partial run after a throw.
        m_prepared.clear();
        throw;
    }
}

void TfrxReport::newSheet(const TfrxReportPage &page)
{
    m_prepared.emplace_back();
    m_prepared.back().paperSizeMm = page.paperSizeMm;
    // Objects are placed relative to the printable area's top-left corner.
    takeObjects(page.objects, page.printableAreaMm().topLeft());
}

namespace {

// Marks the data set as walked for as long as the walk lasts, even when it fails.
class Walk {
public:
    explicit Walk(bool &walking) : m_walking(walking) { m_walking = true; }
    ~Walk() { m_walking = false; }
    Walk(const Walk &) = delete;
    Walk &operator=(const Walk &) = delete;

private:
    bool &m_walking;
};

} // namespace

void TfrxReport::prepareBand(const TfrxReportPage &page)
{
    const TfrxDataBand &band = *page.band;
    TfrxUserDataSet *set = dataSet(band.dataSetName);
    if (!set)
        throw common::Error(QStringLiteral("Неизвестный набор данных \"%1\"").arg(band.dataSetName));
    const QRectF area = page.printableAreaMm();
    const QSizeF cell = band.cellSizeMm;
    const int rows = page.bandRowsPerSheet();
    const int perPage = page.labelsPerSheet();
    if (rows < 1 || perPage < 1)
        throw common::Error(QStringLiteral("Полоса данных \"%1\" не помещается на странице").arg(band.name));

    // One sheet is always started, so a walk of zero records still gives a sheet with the page's
    // own objects.
    newSheet(page);
    const int count = set->recordCount();
    Walk walk(set->m_walking);
    for (int i = 0; i < count; ++i) {
        if (i > 0 && i % perPage == 0)
            newSheet(page);
        const int k = i % perPage;
        // k is the cell's place on its sheet: column k % columns, row k / columns. With 3 columns
        // and 12 per sheet, record 14 lands on the second sheet with k = 2, in column 2 of row 0.
        const QPointF offset(area.left() + (k % band.columns) * (cell.width() + band.columnGapMm),
            area.top() + band.topMm + (k / band.columns) * (cell.height() + band.rowGapMm));
        // Set before the objects are taken, so OnGetValue can read the current record through
        // RecNo.
        set->m_recNo = i;
        takeObjects(band.objects, offset);
    }
}

QString TfrxReport::valueOf(const QString &name)
{
    QVariant value;
    if (OnGetValue)
        OnGetValue(name, value);
    // No handler, or a null value, gives empty text.
    return value.isNull() ? QString() : value.toString();
}

namespace {

// Calls `visit` for every [Name] of the text, with the position of its brackets.
template <typename Visit> void forEachName(const QString &text, Visit visit)
{
    qsizetype at = 0;
    while (true) {
        const qsizetype open = text.indexOf(QLatin1Char('['), at);
        if (open < 0)
            return;
        // An unmatched '[' ends the scan and is kept as text. In "[a[b]" the name found is "a[b".
        const qsizetype close = text.indexOf(QLatin1Char(']'), open + 1);
        if (close < 0)
            return;
        visit(text.mid(open + 1, close - open - 1), open, close);
        at = close + 1;
    }
}

} // namespace

void TfrxReport::takeObjects(const ViewList &objects, const QPointF &offsetMm)
{
    // Every name is asked for before any object is taken, so that the value handler can
    // still change the objects of this cell.
    QHash<QString, QString> values;
    // Each distinct name is asked for once per cell, however many memos use it.
    for (const auto &object : objects)
        if (const auto *memo = dynamic_cast<const TfrxMemoView *>(object.get());
            memo && memo->allowExpressions)
            forEachName(memo->text(),
                [&](const QString &name, qsizetype, qsizetype) { values.insert(name, valueOf(name)); });

    PreparedPage &sheet = m_prepared.back();
    for (const auto &object : objects) {
        // The template object is cloned and changed only in the copy, so it stays reusable for the
        // next cell and the next run.
        std::unique_ptr<TfrxView> copy = object->clone();
        copy->setBounds(copy->bounds().translated(offsetMm));
        if (auto *memo = dynamic_cast<TfrxMemoView *>(copy.get()); memo && memo->allowExpressions)
            memo->setText(expand(memo->text(), values));
        else if (auto *barcode = dynamic_cast<TfrxBarcode2DView *>(copy.get()))
            encodeNamed(*barcode);
        sheet.objects.push_back(std::move(copy));
    }
}

void TfrxReport::encodeNamed(TfrxBarcode2DView &barcode)
{
    try {
        barcode.encode();
    } catch (const common::Error &e) {
        // The object's name is put in front of the encoder's message to show which symbol failed.
        throw common::Error(QStringLiteral("%1: %2").arg(barcode.name(), e.message()));
    }
}

QString TfrxReport::expand(const QString &text, QHash<QString, QString> &values)
{
    QString result;
    qsizetype copied = 0;
    forEachName(text, [&](const QString &name, qsizetype open, qsizetype close) {
        // A name not asked for in the first pass, for instance in a text the handler just changed,
        // is asked for now and cached.
        if (!values.contains(name))
            values.insert(name, valueOf(name));
        result += text.mid(copied, open - copied) + values.value(name);
        copied = close + 1;
    });
    // The rest after the last "]", including any unmatched "[", is copied as it stands.
    return result + text.mid(copied);
}

void TfrxReport::Print()
{
    if (m_prepared.empty())
        throw common::Error(QStringLiteral("Нет подготовленных страниц для печати"));
    // Goes through the installed target, so tests see the job instead of a printer.
    printTarget().print(m_prepared, PrintOptions.Printer, ReportOptions.Name);
}

void TfrxReport::ShowReport(bool clearLastReport)
{
    PrepareReport(clearLastReport);
    // The preview holds m_prepared by reference; it stays valid because the modal run ends before
    // this method returns.
    PreviewWindow preview(m_prepared, ReportOptions.Name);
    platform::modal().execModal(preview);
}

} // namespace report
