#pragma once

#include "workbook/SharedStrings.h"
#include "workbook/Worksheet.h"

#include <QString>
#include <memory>
#include <vector>

namespace workbook {

class ExcelApplication;

// A workbook with one worksheet, held in memory until saveas writes it.
class Workbook {
public:
    explicit Workbook(ExcelApplication &application);
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    // The sheet at `index`; a new workbook has sheet 1 only.
    Worksheet &WorkSheets(int index);
    const Worksheet &sheet() const { return m_sheet; }

    // Writes the workbook to `fileName`, an Excel 97-2003 file for the format numbers
    // xlExcel9795 (43) and xlExcel8 (56). An existing file of that name is replaced in one
    // step, so a failed save leaves it as it was; with DisplayAlerts on, an existing file
    // is not replaced, since nobody is there to confirm. False, with the reason in the
    // application's lastError(), for another format number, for an existing file with
    // DisplayAlerts on and when the file cannot be written.
    [[nodiscard]] bool saveas(const QString &fileName, int fileFormat);

private:
    ExcelApplication &m_application;
    SharedStrings m_strings;
    Worksheet m_sheet;
};

class WorkbookCollection {
public:
    explicit WorkbookCollection(ExcelApplication &application) : m_application(application) { }
    // A new empty workbook, numbered after those already open.
    Workbook &Add();
    // Workbook `index`, counted from 1.
    Workbook &item(int index);
    int Count() const { return static_cast<int>(m_books.size()); }

private:
    ExcelApplication &m_application;
    std::vector<std::unique_ptr<Workbook>> m_books;
};

// What the program asks of the spreadsheet program, written here without it: the calls
// come in the same shape (Workbooks().Add(), Workbooks(1).WorkSheets(1), cells(row, column)
// = text, Columns().Range("A:A").setColumnWidth(35), saveas(name, 43), Quit()). A save that
// fails returns false with its reason in lastError(); a call the program should never make
// (a cell outside the sheet, a workbook or sheet that is not there, a width out of range, a
// call after Quit) raises AutomationError.
class ExcelApplication {
public:
    static constexpr int xlExcel9795 = 43;
    static constexpr int xlExcel8 = 56;

    ExcelApplication();
    virtual ~ExcelApplication();
    ExcelApplication(const ExcelApplication &) = delete;
    ExcelApplication &operator=(const ExcelApplication &) = delete;

    // There is no window; the setting is kept for what asks it back.
    void setVisible(bool visible);
    bool visible() const { return m_visible; }
    void setDisplayAlerts(bool displayAlerts);
    bool displayAlerts() const { return m_displayAlerts; }

    WorkbookCollection &Workbooks();
    Workbook &Workbooks(int index) { return Workbooks().item(index); }

    // Ends the application: later calls on it and saveas raise AutomationError.
    void Quit();

    // Why the last save that failed did.
    QString lastError() const { return m_error; }

protected:
    friend class Workbook;
    friend class WorkbookCollection;
    // Writes `book` to `fileName` once saveas has checked the call; false, after fail(),
    // when it cannot. A test double can fail a save here.
    virtual bool writeWorkbook(const Workbook &book, const QString &fileName, int fileFormat);
    // Keeps the reason of a failed save for lastError(); returns false.
    bool fail(const QString &reason);

private:
    void ensureRunning() const;

    WorkbookCollection m_workbooks;
    QString m_error;
    bool m_visible = true;
    bool m_displayAlerts = true;
    bool m_quit = false;
};

} // namespace workbook
