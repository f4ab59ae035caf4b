#pragma once

#include "report/PreparedReport.h"
#include "report/ReportObjects.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

// The report component: label templates loaded from XML files, filled by object name,
// prepared into pages and printed, previewed or drawn onto any paint device.
namespace report {

enum TfrxRangeEnd {
    reAll, // the set has no end event of its own here: it walks no record
    reCount, // walks RangeEndCount records
};

// A data set without fields: it only counts the records that a data band walks.
class TfrxUserDataSet : public QObject {
    Q_OBJECT
public:
    explicit TfrxUserDataSet(const QString &userName, QObject *parent = nullptr);

    QString UserName;
    TfrxRangeEnd RangeEnd = reAll;
    int RangeEndCount = 0;

    // The number of records a walk takes.
    int recordCount() const;
    // The current record number, 0 for the first; stays at the last one after a walk.
    int RecNo() const { return m_recNo; }
    // True only while a band walks the set (a record is current).
    bool isWalking() const { return m_walking; }

private:
    friend class TfrxReport;
    int m_recNo = 0;
    bool m_walking = false;
};

class TfrxReport : public QObject {
    Q_OBJECT
public:
    explicit TfrxReport(QObject *parent = nullptr);
    ~TfrxReport() override;

    struct {
        // Loading accepts a template saved with this password without asking anyone.
        QString HiddenPassword;
        // The report's name; the print job's title. Loading takes it from the template.
        QString Name;
    } ReportOptions;

    struct {
        QString Printer = QStringLiteral("Default");
        // The component has no print dialog; callers set this off as the printing code expects.
        bool ShowDialog = true;
    } PrintOptions;

    struct {
        bool DestroyForms = true; // kept for callers; the component has no dialog forms
    } EngineOptions;

    // Asked while the report is prepared, for every [Name] that the report cannot resolve
    // itself (it resolves none), before the objects of that page or band cell are taken.
    // A Value left null prints as empty text.
    std::function<void(const QString &VarName, QVariant &Value)> OnGetValue;

    // Empties the report, then reads the template. A missing file leaves the report empty
    // and raises nothing unless failIfNotFound. Throws common::Error for a file that
    // cannot be read or parsed, and for a password that differs from HiddenPassword.
    void LoadFromFile(const QString &path, bool failIfNotFound = true);
    // Reads a template from memory (same rules).
    void loadFromXml(const QByteArray &xml, const QString &sourceName = QString());
    // Empties the report: no page, no object.
    void clear();

    // The object of that name on any page or band, or null.
    TfrxView *FindObject(const QString &name) const;

    std::vector<std::unique_ptr<TfrxReportPage>> pages;

    // Data sets that data bands may walk, found by UserName. Not owned.
    void addDataSet(TfrxUserDataSet *dataSet);

    // Builds the pages afresh, discarding the last prepared ones. Throws common::Error
    // when an object cannot be prepared (data a symbol cannot hold, an unknown data set)
    // or when OnGetValue throws.
    void PrepareReport(bool clearLastReport = true);
    const PreparedPages &preparedPages() const { return m_prepared; }

    // Sends the prepared pages as one job to PrintOptions.Printer through the installed
    // print target. Throws common::Error when printing fails.
    void Print();

    // Prepares afresh and shows the modal preview (through the platform's modal service),
    // from which the operator may print on a printer of his choice.
    void ShowReport(bool clearLastReport = true);

private:
    void prepareBand(const TfrxReportPage &page);
    // Starts a sheet of the page with the page's own objects on it.
    void newSheet(const TfrxReportPage &page);
    // Puts copies of the objects on the last sheet, moved by the offset, with their
    // expressions resolved and their symbols encoded.
    void takeObjects(const ViewList &objects, const QPointF &offsetMm);
    QString valueOf(const QString &name);
    QString expand(const QString &text, QHash<QString, QString> &values);
    void encodeNamed(TfrxBarcode2DView &barcode);
    TfrxUserDataSet *dataSet(const QString &userName) const;

    std::vector<QPointer<TfrxUserDataSet>> m_dataSets;
    PreparedPages m_prepared;
};

} // namespace report
