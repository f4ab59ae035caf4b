#include "workbook/ExcelApplication.h"

#include "workbook/AutomationError.h"
#include "workbook/BiffWriter.h"
#include "workbook/CompoundFile.h"

#include <QFileInfo>
#include <QSaveFile>

namespace workbook {

Workbook::Workbook(ExcelApplication &application)
    : m_application(application), m_sheet(QStringLiteral("Лист1"), m_strings)
{
}

Worksheet &Workbook::WorkSheets(int index)
{
    if (index != 1)
        throw AutomationError(QStringLiteral("В книге нет листа %1").arg(index));
    return m_sheet;
}

bool Workbook::saveas(const QString &fileName, int fileFormat)
{
    m_application.ensureRunning();
    if (fileFormat != ExcelApplication::xlExcel9795 && fileFormat != ExcelApplication::xlExcel8)
        return m_application.fail(QStringLiteral("Неизвестный формат файла %1").arg(fileFormat));
    if (m_application.displayAlerts() && QFileInfo::exists(fileName))
        return m_application.fail(QStringLiteral("Файл \"%1\" уже существует").arg(fileName));
    return m_application.writeWorkbook(*this, fileName, fileFormat);
}

Workbook &WorkbookCollection::Add()
{
    m_application.ensureRunning();
    m_books.push_back(std::make_unique<Workbook>(m_application));
    return *m_books.back();
}

Workbook &WorkbookCollection::item(int index)
{
    m_application.ensureRunning();
    if (index < 1 || index > Count())
        throw AutomationError(QStringLiteral("Нет открытой книги %1").arg(index));
    return *m_books[index - 1];
}

ExcelApplication::ExcelApplication() : m_workbooks(*this) { }

ExcelApplication::~ExcelApplication() = default;

void ExcelApplication::setVisible(bool visible)
{
    ensureRunning();
    m_visible = visible;
}

void ExcelApplication::setDisplayAlerts(bool displayAlerts)
{
    ensureRunning();
    m_displayAlerts = displayAlerts;
}

WorkbookCollection &ExcelApplication::Workbooks()
{
    ensureRunning();
    return m_workbooks;
}

void ExcelApplication::Quit()
{
    m_quit = true;
}

bool ExcelApplication::writeWorkbook(const Workbook &book, const QString &fileName, int)
{
    const QByteArray bytes = compoundFileWithWorkbook(biff8WorkbookStream(book.sheet()));
    if (bytes.isEmpty())
        return fail(QStringLiteral("Не удалось составить файл книги"));
    // Written beside the old file and renamed over it: a failure never leaves half a workbook.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return fail(
            QStringLiteral("Не удалось сохранить книгу \"%1\": %2").arg(fileName, file.errorString()));
    return true;
}

bool ExcelApplication::fail(const QString &reason)
{
    m_error = reason;
    return false;
}

void ExcelApplication::ensureRunning() const
{
    if (m_quit)
        throw AutomationError(QStringLiteral("Приложение уже завершено"));
}

} // namespace workbook
