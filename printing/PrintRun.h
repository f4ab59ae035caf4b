#pragma once

#include "store/MarkStore.h"

#include <QString>
#include <optional>

class TFrame8;
namespace Ui {
class TFrame8;
}
namespace widgets {
class StringGrid;
} // namespace widgets
namespace labelfill {
struct A4Data;
struct ReportPair;
} // namespace labelfill
namespace report {
class TfrxReport;
class TfrxUserDataSet;
} // namespace report

namespace printing {

// The print types of the printing screen's list (the misspelling is the screen's own).
namespace PrintType {
inline const QString NotPrinted = QStringLiteral("Печать не напечатанного");
inline const QString ByCount = QStringLiteral("Печать по кол-ву");
inline const QString Interval = QStringLiteral("Печать инетрвала");
} // namespace PrintType

// One print run of the printing screen: checks the request, connects, loads the saved
// format's template, prints the rows that the print type and the conditions select through
// the screen's Print, writing each printed row's flag at once, and at its normal end writes
// the flags of all printed rows again and shows the A4 sheet.
class PrintRun {
public:
    PrintRun(TFrame8 &screen, store::LocalConnection &connection, const labelfill::ReportPair &pair);

    void Image5Click();

private:
    enum class Walk { Completed, Stopped };

    void start();
    bool passesChecks();
    bool connect();
    bool passesStartChecks();
    Walk walkRows();
    Walk notPrintedLoop();
    Walk intervalLoop();
    Walk countLoop();
    bool printStep(int row);
    void normalEnd();
    // The sheet of the A4 records collected so far, when the run ends before its normal end.
    void showCollectedSheet();
    // A flag rewrite at the normal end failed: the message, the connection closed.
    void failFlagRewrite(std::optional<store::CommitBatch> &batch);

    bool meetsFlagConditions(int row) const;
    bool meetsModelFilter(int row) const;
    bool meetsConditions(int row) const { return meetsFlagConditions(row) && meetsModelFilter(row); }
    bool isA4() const;
    void stop(const QString &message);

    TFrame8 &m_screen;
    Ui::TFrame8 &ui;
    widgets::StringGrid &m_grid;
    store::LocalConnection &m_connection;
    report::TfrxReport &m_report;
    report::TfrxUserDataSet &m_dataSet;
    labelfill::A4Data &m_a4;
    // The print flag's statement, on the open connection.
    std::optional<store::MarkStore> m_marks;
    int m_batch = 0;
};

} // namespace printing
