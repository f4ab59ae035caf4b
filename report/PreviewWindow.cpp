/*
 * The modal preview dialog. A toolbar pages through and zooms the prepared pages, and showPage
 * re-rasterises the current page at 96 dpi times the zoom on every change. The pages are held by
 * reference, so the caller must keep them alive and unchanged while the dialog runs. Printing goes
 * either to the installed print target by printer name, or, for file output, straight onto the
 * dialog's QPrinter.
 */
#include "report/PreviewWindow.h"

#include "common/Error.h"
#include "platform/Services.h"
#include "report/PrintTarget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace report {
namespace {
// Each step multiplies or divides the zoom by 1.25, and setZoom clamps the result to this range.
constexpr double ScreenDpi = 96;
constexpr double MinZoom = 0.25;
constexpr double MaxZoom = 8;
} // namespace

PreviewWindow::PreviewWindow(const PreparedPages &pages, const QString &title, QWidget *parent)
    : QDialog(parent), m_pages(pages), m_title(title)
{
    setWindowTitle(QStringLiteral("Предварительный просмотр"));
    setModal(true);
    resize(800, 600);

    auto *tools = new QHBoxLayout;
    auto *print = new QPushButton(QStringLiteral("Печать"), this);
    print->setObjectName(QStringLiteral("PrintButton"));
    auto *previous = new QPushButton(QStringLiteral("<"), this);
    auto *next = new QPushButton(QStringLiteral(">"), this);
    m_pageNumber = new QLabel(this);
    auto *zoomIn = new QPushButton(QStringLiteral("+"), this);
    auto *zoomOut = new QPushButton(QStringLiteral("−"), this);
    auto *close = new QPushButton(QStringLiteral("Закрыть"), this);
    tools->addWidget(print);
    tools->addWidget(previous);
    tools->addWidget(m_pageNumber);
    tools->addWidget(next);
    tools->addWidget(zoomOut);
    tools->addWidget(zoomIn);
    tools->addStretch();
    tools->addWidget(close);
    connect(print, &QPushButton::clicked, this, &PreviewWindow::printPages);
    connect(previous, &QPushButton::clicked, this, [this] { setCurrentPage(m_current - 1); });
    connect(next, &QPushButton::clicked, this, [this] { setCurrentPage(m_current + 1); });
    connect(zoomIn, &QPushButton::clicked, this, [this] { setZoom(m_zoom * 1.25); });
    connect(zoomOut, &QPushButton::clicked, this, [this] { setZoom(m_zoom / 1.25); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    // Created without a parent; setWidget below gives it the scroll area as its owner.
    m_page = new QLabel;
    m_page->setAlignment(Qt::AlignCenter);
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(m_page);
    scroll->setWidgetResizable(true);
    scroll->setBackgroundRole(QPalette::Dark);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(scroll);

    // Small labels are hard to see at their true size.
    if (!m_pages.empty() && m_pages.front().paperSizeMm.width() < 100)
        m_zoom = 3;
    showPage();
}

QImage PreviewWindow::pageImage(int index) const
{
    // The page is rendered afresh on every call, so a higher zoom draws at higher resolution
    // rather than scaling a bitmap.
    return m_pages.at(size_t(index)).toImage(ScreenDpi * m_zoom);
}

void PreviewWindow::setZoom(double zoom)
{
    m_zoom = std::clamp(zoom, MinZoom, MaxZoom);
    showPage();
}

void PreviewWindow::setCurrentPage(int index)
{
    // Out-of-range indexes are ignored, so "<" on the first page and ">" on the last do nothing.
    if (index < 0 || index >= pageCount())
        return;
    m_current = index;
    showPage();
}

void PreviewWindow::showPage()
{
    // With no pages this reads "0 из 0" and the label is left empty.
    m_pageNumber->setText(QStringLiteral("%1 из %2").arg(pageCount() ? m_current + 1 : 0).arg(pageCount()));
    m_page->setPixmap(pageCount() ? QPixmap::fromImage(pageImage(m_current)) : QPixmap());
}

void PreviewWindow::printPages()
{
    if (m_pages.empty())
        return;
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    // The dialog is run through the platform's modal service instead of its own exec(), and its
    // result is read afterwards.
    platform::modal().execModal(dialog);
    if (dialog.result() != QDialog::Accepted)
        return;
    try {
        // With no output file, the job goes to the installed print target by name, where tests can
        // catch it. A chosen file is printed on this configured QPrinter instead.
        if (printer.outputFileName().isEmpty())
            printTarget().print(m_pages, printer.printerName(), m_title);
        else
            printOnPrinter(printer, m_pages, m_title);
    } catch (const common::Error &e) {
        platform::messages().showError(e.message());
    }
}

} // namespace report
