#include "schedule/views/GraphicalScheduleWindow.h"

#include "base/Browser.h"
#include "base/ColumnWidths.h"
#include "base/Guarded.h"
#include "base/MenuCommands.h"
#include "base/WindowHelpers.h"
#include "logbook/LogbookStore.h"
#include "schedule/broadcast/BroadcastActions.h"
#include "schedule/broadcast/ScheduleData.h"
#include "schedule/views/GraphicalScheduleDelegate.h"
#include "schedule/views/LoggedMinutesReader.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace rv {

GraphicalScheduleWindow::GraphicalScheduleWindow(WindowCreation, const GraphicalScheduleServices &services)
    : m_schedule(services.schedule), m_logbook(services.logbook), m_scheduleSource(services.scheduleSource),
      m_clock(services.clock), m_quitting(services.quitting),
      m_placement(this, kGraphicalScheduleWindowNumber, services.windows)
{
    layOutWindow();
    createControls();
    nameForScreenReaders(*this, {{"ListboxGraphicalSked", "Scheduled and logged minutes"}});
    bindHandlers();
    show();
}

GraphicalScheduleWindow::~GraphicalScheduleWindow() = default;

// The shared menu bar, then a resizable window whose content area is designed
// at 848 x 400.
void GraphicalScheduleWindow::layOutWindow()
{
    makeContentArea(this, kDesignSize, {64, 64}, {32000, 32000});
    setWindowTitle(QStringLiteral("Graphical Schedule and Loggings"));
}

// The list fills the content area below the strip; the check box and the
// button keep their design places whatever the width.
void GraphicalScheduleWindow::createControls()
{
    QWidget *content = centralWidget();
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, kStripHeight, 0, 0);

    m_rows = new GraphicalScheduleModel(this);
    m_reader = new LoggedMinutesReader(m_logbook, this);
    ListboxGraphicalSked = new QTableView(content);
    ListboxGraphicalSked->setObjectName(QStringLiteral("ListboxGraphicalSked"));
    ListboxGraphicalSked->setMinimumSize(1, 1);
    ListboxGraphicalSked->setModel(m_rows);
    ListboxGraphicalSked->setItemDelegate(new GraphicalScheduleDelegate(*m_rows, m_clock, ListboxGraphicalSked));
    ListboxGraphicalSked->horizontalHeader()->hide();
    ListboxGraphicalSked->verticalHeader()->hide();
    ColumnWidths::apply(ListboxGraphicalSked, GraphicalScheduleModel::columnWidths());
    ListboxGraphicalSked->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ListboxGraphicalSked->setShowGrid(false);
    ListboxGraphicalSked->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListboxGraphicalSked->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ListboxGraphicalSked->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListboxGraphicalSked->setSelectionMode(QAbstractItemView::SingleSelection);
    ListboxGraphicalSked->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(ListboxGraphicalSked);

    CheckBoxJustLogged = new QCheckBox(QStringLiteral("Only show logged"), content);
    CheckBoxJustLogged->setObjectName(QStringLiteral("CheckBoxJustLogged"));
    CheckBoxJustLogged->setGeometry(11, 7, 143, 20);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    Timer1->start();

    PushButtonRfax = new QPushButton(QStringLiteral("Rfax"), content);
    PushButtonRfax->setObjectName(QStringLiteral("PushButtonRfax"));
    PushButtonRfax->setGeometry(748, 7, 50, 20);
    PushButtonRfax->setAutoDefault(false);

    QWidget::setTabOrder(ListboxGraphicalSked, CheckBoxJustLogged);
    QWidget::setTabOrder(CheckBoxJustLogged, PushButtonRfax);
}

void GraphicalScheduleWindow::bindHandlers()
{
    connect(Timer1, &QTimer::timeout, this,
            [this] { runGuarded("GraphicalScheduleWindow.Timer1_Action", [this] { Timer1_Action(); }); });
    connect(CheckBoxJustLogged, &QCheckBox::toggled, this, [this](bool checked) {
        runGuarded("GraphicalScheduleWindow.CheckBoxJustLogged_Action", [&] { CheckBoxJustLogged_Action(checked); });
    });
    connect(m_reader, &LoggedMinutesReader::finished, this, [this](const LoggedMinutes &minutes) {
        m_logged = minutes;
        runGuarded("GraphicalScheduleWindow.showRows", [this] { showRows(); });
    });
    connect(PushButtonRfax, &QPushButton::clicked, this, [this] {
        runGuarded("GraphicalScheduleWindow.PushButtonRfax_Action", [this] { PushButtonRfax_Action(); });
    });
}

void GraphicalScheduleWindow::openStep()
{
    runGuarded("GraphicalScheduleWindow.openStep", [this] {
        {
            const QSignalBlocker quiet(CheckBoxJustLogged);
            CheckBoxJustLogged->setChecked(m_schedule.graphicalScheduleLoggedOnly);
        }
        ListboxGraphicalSked->verticalHeader()->setDefaultSectionSize(GraphicalScheduleModel::kRowHeight);
        readSchedule();
        m_placement.openStep();
    });
}

bool GraphicalScheduleWindow::closeStep(bool quitting)
{
    m_placement.closeStep(quitting);
    return false;
}

void GraphicalScheduleWindow::closeEvent(QCloseEvent *event)
{
    runGuarded("GraphicalScheduleWindow.closeStep", [this] { closeStep(m_quitting && m_quitting()); });
    event->accept();
}

void GraphicalScheduleWindow::readSchedule()
{
    m_reader->start();
    showRows();
}

bool GraphicalScheduleWindow::readingLogbook() const
{
    return m_reader->reading();
}

void GraphicalScheduleWindow::showRows()
{
    m_rows->setRows(GraphicalSchedule::build(scheduleEntries(m_scheduleSource.text()), m_schedule.frequencyOffsetKHz,
                                             m_logged, m_schedule.graphicalScheduleLoggedOnly));
}

void GraphicalScheduleWindow::Timer1_Action()
{
    const QDateTime now = m_clock().toUTC();
    setWindowTitle(GraphicalSchedule::windowTitle(now));
    const int minute = now.time().minute();
    if (minute == m_lastMinute)
        return;
    m_lastMinute = minute;
    ListboxGraphicalSked->viewport()->update();
}

void GraphicalScheduleWindow::CheckBoxJustLogged_Action(bool checked)
{
    m_schedule.graphicalScheduleLoggedOnly = checked;
    readSchedule();
}

void GraphicalScheduleWindow::PushButtonRfax_Action()
{
    openInBrowser(QUrl(BroadcastActions::publishedScheduleAddress()), this);
}

} // namespace rv
