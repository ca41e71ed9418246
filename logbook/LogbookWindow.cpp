/*
 * Shows the logbook's entries in a table read through a LoggingsModel, with the store's row count
 * in the title. A one-second timer checks whether the model has fallen behind the logbook. When it
 * has, and the user is neither editing a cell nor has the entry menu open, the list follows the
 * changes, the title is renewed and the view scrolls to the last row. The context menu offers
 * deleting the entry under the pointer, which goes straight to the store.
 */
#include "logbook/LogbookWindow.h"

#include "base/Handler.h"
#include "base/MenuCommands.h"
#include "base/WindowHelpers.h"
#include "logbook/LogbookFields.h"
#include "logbook/LoggingsModel.h"

#include <QHeaderView>
#include <QMenu>
#include <QTimer>

namespace rv {

namespace {

// Column widths; the station column takes what the others leave.
constexpr int kColumnWidths[kLogbookFieldCount] = {150, 150, 60, 90, 0, 160};
constexpr int kStationColumn = int(LogbookField::Station);

} // namespace

LogbookWindow::LogbookWindow(WindowCreation, LogbookWindowServices services)
    : m_logbook(services.logbook),
      m_life(this, std::move(services.quitting), {}, kLogbookWindowNumber, services.windows)
{
    MenuCommands::instance().attachMenuBar(this);
    setWindowTitle(QStringLiteral("Loggings"));
    // The menu bar's height is added so the list itself still gets 400 pixels; it is 0 when there
    // is no menu widget.
    const int menuBarHeight = menuWidget() ? menuWidget()->sizeHint().height() : 0;
    resize(1000, 400 + menuBarHeight);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    createControls();
    nameForScreenReaders(*this, {{"entryList", "Loggings"}});
    // Must follow createControls, since it connects to the timer and list made there.
    bindHandlers();
    show();
}

LogbookWindow::~LogbookWindow() = default;

void LogbookWindow::createControls()
{
    loggings = new LoggingsModel(m_logbook, this);
    entryList = new LoggingsListView(this);
    entryList->setObjectName(QStringLiteral("entryList"));
    entryList->setModel(loggings);
    entryList->setSelectionMode(QAbstractItemView::SingleSelection);
    entryList->setSelectionBehavior(QAbstractItemView::SelectRows);
    entryList->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::SelectedClicked);
    entryList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    entryList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    entryList->setContextMenuPolicy(Qt::CustomContextMenu);
    entryList->verticalHeader()->hide();
    QHeaderView *header = entryList->horizontalHeader();
    header->setSectionsMovable(false);
    // Each column but the station one is fixed at its kColumnWidths width; the station column
    // stretches, so its 0 entry is never read.
    for (int column = 0; column < kLogbookFieldCount; ++column) {
        header->setSectionResizeMode(column, column == kStationColumn ? QHeaderView::Stretch : QHeaderView::Fixed);
        if (column != kStationColumn)
            header->resizeSection(column, kColumnWidths[column]);
    }
    setCentralWidget(entryList);

    refreshTimer = new QTimer(this);
    refreshTimer->setObjectName(QStringLiteral("refreshTimer"));
    refreshTimer->setInterval(1000);
    refreshTimer->start();
}

void LogbookWindow::bindHandlers()
{
    bindHandler(refreshTimer, &QTimer::timeout, this, handler<&LogbookWindow::refreshTick>);
    bindListMenu(entryList, {this, handler<&LogbookWindow::buildEntryMenu>},
                 {this, handler<&LogbookWindow::entryMenuChosen>});
}

void LogbookWindow::openStep()
{
    m_life.opened();
    // A full reload comes first, so that refreshList's followChanges starts from the logbook as it
    // is now.
    loggings->reload();
    refreshList();
}

void LogbookWindow::refreshList()
{
    loggings->followChanges();
    // The store's kept count, read without querying the database.
    numberOfLoggings = m_logbook.numberOfDatabaseRows();
    setWindowTitle(loggingsTitle(numberOfLoggings));
    entryList->scrollToBottom();
}

void LogbookWindow::refreshTick()
{
    if (loggings->behindTheLogbook() && !userIsBusyWithTheList())
        refreshList();
}

// A reload would close the cell editor or leave the open menu pointing at a
// list that changed under it.
bool LogbookWindow::userIsBusyWithTheList() const
{
    return entryList->isEditing() || (m_openMenu && m_openMenu->isVisible());
}

bool LogbookWindow::buildEntryMenu(QMenu &menu, const QPoint &position)
{
    const auto record = loggings->recordAt(entryList->indexAt(position).row());
    // A point with no record under it adds nothing and answers false.
    if (!record)
        return false;
    // The item carries the entry itself, whatever becomes of its row.
    menu.addAction(QStringLiteral("Delete logging"))->setData(QVariant::fromValue<qint64>(record->id));
    // Kept so that userIsBusyWithTheList holds refreshes back while this menu is visible.
    m_openMenu = &menu;
    return true;
}

void LogbookWindow::entryMenuChosen(const QAction &item)
{
    // The ID stored on the item by buildEntryMenu, so the entry deleted is the one clicked even if
    // rows moved since.
    m_logbook.deleteLogEntry(item.data().toLongLong());
}

} // namespace rv
