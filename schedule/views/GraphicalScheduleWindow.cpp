/*
 * Owns the graphical schedule's controls, its model and its logbook reader. The constructor builds
 * and wires them, and openStep then loads the filter and starts the first build. Rows come from
 * the schedule text and the offset setting, combined with m_logged. m_logged is filled
 * asynchronously by LoggedMinutesReader, whose finished signal triggers a rebuild. A one-second
 * timer refreshes the title and repaints the list only when the UTC minute changes.
 */
#include "schedule/views/GraphicalScheduleWindow.h"

#include "base/Browser.h"
#include "base/ColumnWidths.h"
#include "base/Handler.h"
#include "base/MenuCommands.h"
#include "base/ReadingOrder.h"
#include "base/WindowHelpers.h"
#include "logbook/LogbookStore.h"
#include "schedule/broadcast/BroadcastActions.h"
#include "schedule/broadcast/ScheduleData.h"
#include "schedule/views/GraphicalScheduleDelegate.h"
#include "schedule/views/LoggedMinutesReader.h"

#include <QCheckBox>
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
      m_clock(services.clock), m_life(this, services.quitting, {}, kGraphicalScheduleWindowNumber, services.windows)
{
    // The controls must exist before the screen-reader names and handlers refer to them.
    layOutWindow();
    createControls();
    nameForScreenReaders(*this, {{"scheduleTable", "Scheduled and logged minutes"}});
    bindHandlers();
    show();
}

GraphicalScheduleWindow::~GraphicalScheduleWindow() = default;

// The shared menu bar, then a resizable window whose content area is designed
// at 848 x 400.
void GraphicalScheduleWindow::layOutWindow()
{
    // The window can shrink to 64 x 64 and grow to 32000 x 32000.
    makeContentArea(this, kDesignSize, {64, 64}, {32000, 32000});
    setWindowTitle(QStringLiteral("Graphical Schedule and Loggings"));
}

// The list fills the content area below the strip; the check box and the
// button keep their design places whatever the width.
void GraphicalScheduleWindow::createControls()
{
    QWidget *content = centralWidget();
    auto *layout = new QVBoxLayout(content);
    // The top margin keeps the list below the strip. The check box and button sit in that strip at
    // fixed positions, outside the layout.
    layout->setContentsMargins(0, kStripHeight, 0, 0);

    m_rows = new GraphicalScheduleModel(this);
    m_reader = new LoggedMinutesReader(m_logbook, this);
    scheduleTable = new QTableView(content);
    scheduleTable->setObjectName(QStringLiteral("scheduleTable"));
    scheduleTable->setMinimumSize(1, 1);
    scheduleTable->setModel(m_rows);
    // The delegate reads the same clock as the title. It is parented to the table and holds a
    // reference to m_rows, which lives as long as the window.
    scheduleTable->setItemDelegate(new GraphicalScheduleDelegate(*m_rows, m_clock, scheduleTable));
    scheduleTable->horizontalHeader()->hide();
    scheduleTable->verticalHeader()->hide();
    ColumnWidths::apply(scheduleTable, GraphicalScheduleModel::columnWidths());
    // A fixed row mode keeps every row at the default size that openStep sets.
    scheduleTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    scheduleTable->setShowGrid(false);
    scheduleTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scheduleTable->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scheduleTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    scheduleTable->setSelectionMode(QAbstractItemView::SingleSelection);
    scheduleTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(scheduleTable);

    loggedOnlyBox = new QCheckBox(QStringLiteral("Only show logged"), content);
    loggedOnlyBox->setObjectName(QStringLiteral("loggedOnlyBox"));
    loggedOnlyBox->setGeometry(11, 7, 143, 20);

    clockTimer = new QTimer(this);
    clockTimer->setObjectName(QStringLiteral("clockTimer"));
    clockTimer->setInterval(1000);
    clockTimer->start();

    publishedScheduleButton = new QPushButton(QStringLiteral("Rfax"), content);
    publishedScheduleButton->setObjectName(QStringLiteral("publishedScheduleButton"));
    // The x position is absolute, so the button does not follow the right edge when the window is
    // resized.
    publishedScheduleButton->setGeometry(748, 7, 50, 20);
    publishedScheduleButton->setAutoDefault(false);

    // The list takes its place below the strip before Tab follows the frames.
    layout->activate();
    setTabOrderByReading(content);
}

void GraphicalScheduleWindow::bindHandlers()
{
    bindHandler(clockTimer, &QTimer::timeout, this, handler<&GraphicalScheduleWindow::clockTick>);
    bindHandler(loggedOnlyBox, &QCheckBox::toggled, this, handler<&GraphicalScheduleWindow::loggedOnlyToggled>);
    bindHandler(m_reader, &LoggedMinutesReader::finished, this, handler<&GraphicalScheduleWindow::showLoggedMinutes>);
    bindHandler(publishedScheduleButton, &QPushButton::clicked, this,
                handler<&GraphicalScheduleWindow::openPublishedSchedule>);
}

void GraphicalScheduleWindow::openStep()
{
    {
        // Blocking signals stops loggedOnlyToggled from firing here, which would write the setting
        // back and start a second read before readSchedule below.
        const QSignalBlocker quiet(loggedOnlyBox);
        loggedOnlyBox->setChecked(m_schedule.graphicalScheduleLoggedOnly);
    }
    scheduleTable->verticalHeader()->setDefaultSectionSize(GraphicalScheduleModel::kRowHeight);
    readSchedule();
    m_life.opened();
}

void GraphicalScheduleWindow::readSchedule()
{
    // The reader only schedules its first slice here. showRows then runs at once with the previous
    // read's minutes, which are empty on first open, and the rows are rebuilt when the reader
    // finishes.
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

void GraphicalScheduleWindow::showLoggedMinutes(const LoggedMinutes &minutes)
{
    // The whole map is replaced, because each read starts from the first logbook entry.
    m_logged = minutes;
    showRows();
}

void GraphicalScheduleWindow::clockTick()
{
    const QDateTime now = m_clock().toUTC();
    setWindowTitle(GraphicalSchedule::windowTitle(now));
    // Only the minute of the hour is compared. Since m_lastMinute starts at 0, the first tick
    // repaints unless the current minute is 0.
    const int minute = now.time().minute();
    if (minute == m_lastMinute)
        return;
    m_lastMinute = minute;
    // Repainting the viewport makes the delegate read the clock again and move the current-minute
    // marker.
    scheduleTable->viewport()->update();
}

void GraphicalScheduleWindow::loggedOnlyToggled(bool checked)
{
    // The setting is written first, because showRows reads the filter from m_schedule.
    m_schedule.graphicalScheduleLoggedOnly = checked;
    readSchedule();
}

void GraphicalScheduleWindow::openPublishedSchedule()
{
    openInBrowser(QUrl(BroadcastActions::publishedScheduleAddress()), this);
}

} // namespace rv
