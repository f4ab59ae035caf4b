#include "app/MainWindow.h"

#include "exportscreen/ExportScreen.h"
#include "intake/LoadingScreen.h"
#include "labelfill/ReportComponents.h"
#include "platform/GuardedApplication.h"
#include "printing/PrintingScreen.h"
#include "report/Report.h"
#include "settings/SettingsScreen.h"
#include "store/MarkStore.h"
#include "widgets/PicturePair.h"

#include "ui_Unit1.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QMdiArea>
#include <QResizeEvent>
#include <QWindow>

namespace {
constexpr QSize DesignClientSize(1128, 600);
constexpr int VersionLabelTop = 568;
constexpr QSize MinimumOuterSize(980, 620);
} // namespace

TForm1::TForm1(QWidget *parent) : QMainWindow(parent), ui(std::make_unique<Ui::TForm1>())
{
    ui->setupUi(this);
    resize(DesignClientSize);

    frxReport1 = new report::TfrxReport(this);
    frxUserDataSet1 = new report::TfrxUserDataSet(QStringLiteral("frxUserDataSet1"), this);
    labelfill::placeReportComponents(reportPair());

    QPalette panel = ui->SplitView1->palette();
    panel.setColor(QPalette::Window, QColor(215, 228, 242)); // clGradientInactiveCaption
    ui->SplitView1->setPalette(panel);
    QPalette line = ui->Splitter1->palette();
    line.setColor(QPalette::Window, line.color(QPalette::Highlight));
    ui->Splitter1->setPalette(line);

    buildSidePanel();
    ui->SplitView1->installEventFilter(this);
    // Start-up runs unguarded; a failure shows in the default exception dialog and the
    // program runs on with whatever was created.
    try {
        FormCreate();
    } catch (...) {
        platform::reportUnhandledException(std::current_exception());
    }
}

TForm1::~TForm1()
{
    // Nothing may reach this window once its own parts go: the frames, released ones
    // included, go now, and the filters on its parts are taken off.
    frameclose();
    for (const QPointer<QObject> &frame : std::as_const(m_released))
        delete frame.data();
    ui->SplitView1->removeEventFilter(this);
    if (windowHandle())
        windowHandle()->removeEventFilter(this);
}

labelfill::ReportPair TForm1::reportPair()
{
    return { *frxReport1, *frxUserDataSet1, a4 };
}

void TForm1::buildSidePanel()
{
    struct Button {
        QLabel *plain;
        QLabel *twin;
        widgets::Glyph glyph;
        const char *hint;
    };
    const Button buttons[] = {
        { ui->Image1, ui->Image2, widgets::Glyph::TrayDown, "Загрузить файл с марками" },
        { ui->Image3, ui->Image4, widgets::Glyph::Printer, "Печать" },
        { ui->Image5, ui->Image6, widgets::Glyph::SquarePencil, "Редакция" },
        { ui->Image7, ui->Image8, widgets::Glyph::TrayUp, "Выгрузка" },
        { ui->Image9, ui->Image10, widgets::Glyph::Gears, "Настройки" },
        { ui->Image13, ui->Image14, widgets::Glyph::OpenDoor, "Выход" },
    };
    for (const Button &b : buttons)
        m_sidePanel << new widgets::PicturePair(b.plain, b.twin, b.glyph, QString::fromUtf8(b.hint), this);
    ui->Image6->setEnabled(false);

    connect(m_sidePanel[0], &widgets::PicturePair::clicked, this, &TForm1::Image2Click);
    connect(m_sidePanel[1], &widgets::PicturePair::clicked, this, &TForm1::Image4Click);
    connect(m_sidePanel[3], &widgets::PicturePair::clicked, this, &TForm1::Image8Click);
    connect(m_sidePanel[4], &widgets::PicturePair::clicked, this, &TForm1::Image10Click);
    connect(m_sidePanel[5], &widgets::PicturePair::clicked, this, &TForm1::Image14Click);
}

const widgets::PicturePair *TForm1::sidePanelButton(int index) const
{
    return m_sidePanel.value(index);
}

void TForm1::FormCreate()
{
    frameclose();
    if (!QFileInfo::exists(store::databasePath()))
        creatBased();
}

void TForm1::creatBased()
{
    store::creatBased();
}

namespace {

// Empties the slot, then frees the live frame it held.
template <typename Frame> void freeSlot(QPointer<Frame> &slot, QPointer<QObject> &held)
{
    Frame *frame = slot.data();
    slot.clear();
    held.clear();
    delete frame;
}

// Empties the slot when it holds the component. The component may be in its destructor:
// only plain object addresses are compared, and no pointer is cast to a frame's type.
template <typename Frame>
void emptyIfHolding(QPointer<Frame> &slot, QPointer<QObject> &held, const QObject *component)
{
    if (!held.isNull() && held.data() == component) {
        held.clear();
        slot.clear();
    }
}

} // namespace

void TForm1::frameclose()
{
    freeSlot(Frame91, m_held91);
    freeSlot(Frame71, m_held71);
    freeSlot(Frame81, m_held81);
    freeSlot(Frame111, m_held111);
}

void TForm1::Notification(QObject *component)
{
    emptyIfHolding(Frame81, m_held81, component);
    emptyIfHolding(Frame91, m_held91, component);
    emptyIfHolding(Frame71, m_held71, component);
    emptyIfHolding(Frame111, m_held111, component);
}

void TForm1::releaseScreen(QWidget *frame)
{
    if (!frame)
        return;
    Notification(frame);
    m_released.removeAll(nullptr);
    m_released << frame;
    frame->hide();
    frame->deleteLater();
}

void TForm1::closeProgram()
{
    close();
}

QWidget *TForm1::clientArea() const
{
    return ui->ClientArea;
}

template <typename Frame, typename Slot>
Frame *TForm1::exchangeScreen(
    QPointer<Slot> &slot, QPointer<QObject> &held, const std::function<Frame *()> &create)
{
    frameclose();
    Frame *frame = nullptr;
    if (slot.isNull()) {
        frame = create();
        slot = frame;
        held = frame;
        // The signal passes the dying frame as a plain QObject: it is never used as a Frame.
        connect(frame, &QObject::destroyed, this, &TForm1::Notification);
        placeScreen(frame);
    }
    return frame;
}

void TForm1::placeScreen(QWidget *frame)
{
    frame->setParent(ui->ClientArea);
    // The screen paints the window's colour, not the MDI client area's dark ground below it.
    frame->setAutoFillBackground(true);
    // Client alignment: the frame covers the MDI client area and follows its size.
    static_cast<QGridLayout *>(ui->ClientArea->layout())->addWidget(frame, 0, 0);
    frame->raise();
    frame->show();
    // The opener sizes columns from the frame's width: lay it out before the opener runs.
    ui->ClientArea->layout()->activate();
    if (frame->layout())
        frame->layout()->activate();
}

void TForm1::Image2Click()
{
    exchangeScreen<TFrame9>(Frame91, m_held91, [] { return new TFrame9(); })->open();
}

void TForm1::Image4Click()
{
    exchangeScreen<TFrame8>(Frame81, m_held81, [this] { return new TFrame8(reportPair(), *this); })->open();
}

// The goods-group tree's data objects stay with the window after the screen has gone.
void TForm1::Image8Click()
{
    exchangeScreen<TFrame11>(Frame111, m_held111, [] { return new TFrame11(); })->open(*this);
}

void TForm1::Image10Click()
{
    exchangeScreen<TFrame7>(Frame71, m_held71, [this] { return new TFrame7(reportPair(), *this); })->open();
}

void TForm1::Image14Click()
{
    frameclose();
    close();
}

void TForm1::keepVersionAtBottom()
{
    const int bottomOffset = DesignClientSize.height() - VersionLabelTop;
    ui->Label2->move(16, ui->SplitView1->height() - bottomOffset);
}

void TForm1::keepOuterMinimum()
{
    const QMargins frame = windowHandle()->frameMargins();
    setMinimumSize(MinimumOuterSize.shrunkBy(frame));
    // The client area grew at showing while the frame was not known yet: give its size back.
    if (!frame.isNull() && m_clientSizeAtShow.isValid()) {
        resize(m_clientSizeAtShow.expandedTo(minimumSize()));
        m_clientSizeAtShow = QSize();
    }
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->SplitView1 && event->type() == QEvent::Resize)
        keepVersionAtBottom();
    else if (watched == windowHandle() && (event->type() == QEvent::Expose || event->type() == QEvent::Move))
        keepOuterMinimum();
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // A window manager adds its frame only after the window is shown: the minimum, an outer
    // size, is taken again once the frame is known.
    m_clientSizeAtShow = size();
    keepOuterMinimum();
    windowHandle()->removeEventFilter(this);
    windowHandle()->installEventFilter(this);
    keepVersionAtBottom();
}
