#include "logbook/LogbookWindow.h"

#include "base/Guarded.h"
#include "base/MenuCommands.h"
#include "base/WindowHelpers.h"
#include "logbook/LogbookFields.h"
#include "logbook/LoggingsModel.h"

#include <QCloseEvent>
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
    : m_logbook(services.logbook), m_quitting(std::move(services.quitting)),
      m_placement(this, kLogbookWindowNumber, services.windows)
{
    MenuCommands::instance().attachMenuBar(this);
    setWindowTitle(QStringLiteral("Loggings"));
    const int menuBarHeight = menuWidget() ? menuWidget()->sizeHint().height() : 0;
    resize(1000, 400 + menuBarHeight);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    createControls();
    nameForScreenReaders(*this, {{"ListboxLoggings", "Loggings"}});
    bindHandlers();
    show();
}

LogbookWindow::~LogbookWindow() = default;

void LogbookWindow::createControls()
{
    loggings = new LoggingsModel(m_logbook, this);
    ListboxLoggings = new LoggingsListView(this);
    ListboxLoggings->setObjectName(QStringLiteral("ListboxLoggings"));
    ListboxLoggings->setModel(loggings);
    ListboxLoggings->setSelectionMode(QAbstractItemView::SingleSelection);
    ListboxLoggings->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListboxLoggings->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                     QAbstractItemView::SelectedClicked);
    ListboxLoggings->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListboxLoggings->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ListboxLoggings->setContextMenuPolicy(Qt::CustomContextMenu);
    ListboxLoggings->verticalHeader()->hide();
    QHeaderView *header = ListboxLoggings->horizontalHeader();
    header->setSectionsMovable(false);
    for (int column = 0; column < kLogbookFieldCount; ++column) {
        header->setSectionResizeMode(column, column == kStationColumn ? QHeaderView::Stretch : QHeaderView::Fixed);
        if (column != kStationColumn)
            header->resizeSection(column, kColumnWidths[column]);
    }
    setCentralWidget(ListboxLoggings);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    Timer1->start();
}

void LogbookWindow::bindHandlers()
{
    connect(Timer1, &QTimer::timeout, this, [this] { runHandler("Timer1_Action", [this] { Timer1_Action(); }); });
    connect(ListboxLoggings, &QWidget::customContextMenuRequested, this, [this](const QPoint &position) {
        runHandler("ListboxLoggings_ConstructContextualMenu", [this, position] {
            if (QMenu *menu = ListboxLoggings_ConstructContextualMenu(position))
                menu->popup(ListboxLoggings->viewport()->mapToGlobal(position));
        });
    });
}

void LogbookWindow::openStep()
{
    m_placement.openStep();
    loggings->reload();
    refreshList();
}

bool LogbookWindow::closeStep(bool quitting)
{
    m_placement.closeStep(quitting);
    return false;
}

void LogbookWindow::closeEvent(QCloseEvent *event)
{
    runHandler("closeStep", [this] { closeStep(m_quitting()); });
    event->accept();
}

void LogbookWindow::refreshList()
{
    loggings->followChanges();
    numberOfLoggings = m_logbook.numberOfDatabaseRows();
    setWindowTitle(loggingsTitle(numberOfLoggings));
    ListboxLoggings->scrollToBottom();
}

void LogbookWindow::Timer1_Action()
{
    if (loggings->behindTheLogbook() && !userIsBusyWithTheList())
        refreshList();
}

// A reload would close the cell editor or leave the open menu pointing at a
// list that changed under it.
bool LogbookWindow::userIsBusyWithTheList() const
{
    return ListboxLoggings->isEditing() || (m_openMenu && m_openMenu->isVisible());
}

QMenu *LogbookWindow::ListboxLoggings_ConstructContextualMenu(const QPoint &position)
{
    const auto record = loggings->recordAt(ListboxLoggings->indexAt(position).row());
    if (!record)
        return nullptr;
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const int64_t id = record->id; // the entry itself, whatever becomes of its row
    connect(menu->addAction(QStringLiteral("Delete logging")), &QAction::triggered, this, [this, id] {
        runHandler("ListboxLoggings_ContextualMenuAction", [this, id] { ListboxLoggings_ContextualMenuAction(id); });
    });
    m_openMenu = menu;
    return menu;
}

void LogbookWindow::ListboxLoggings_ContextualMenuAction(int64_t id)
{
    m_logbook.deleteLogEntry(id);
}

} // namespace rv
