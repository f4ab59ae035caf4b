#pragma once

#include "report/PreparedReport.h"

#include <QDialog>
#include <QList>

class QLabel;

namespace report {

// The report's modal preview: one prepared page at a time (a sheet run may have thousands),
// zoomable, with a print button that lets the operator choose a printer.
class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    PreviewWindow(const PreparedPages &pages, const QString &title, QWidget *parent = nullptr);

    int pageCount() const { return int(m_pages.size()); }
    // The page as shown at the current zoom.
    QImage pageImage(int index) const;
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    int currentPage() const { return m_current; }
    void setCurrentPage(int index);

    // Asks for a printer and prints every page on it.
    void printPages();

private:
    void showPage();

    const PreparedPages &m_pages;
    QString m_title;
    double m_zoom = 1.0;
    int m_current = 0;
    QLabel *m_page = nullptr;
    QLabel *m_pageNumber = nullptr;
};

} // namespace report
