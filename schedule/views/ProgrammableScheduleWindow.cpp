/*
 * Window that shows a ProgScheduleModel in a table; a one-second timer updates the title and
 * drives ProgScheduleTrigger. Opening a file appends its entries, and ReadResult::bindable decides
 * whether Save may later write to it. m_unreadLines records how many of its lines Save would drop,
 * so Save asks first. Context-menu actions carry their item and row in their data. Tuning command
 * outcomes are logged.
 */
#include "schedule/views/ProgrammableScheduleWindow.h"

#include "base/ColumnWidths.h"
#include "base/Dialogs.h"
#include "base/Handler.h"
#include "base/Log.h"
#include "base/MenuCommands.h"
#include "base/WindowHelpers.h"
#include "schedule/views/ProgScheduleFile.h"

#include <QAction>
#include <QDir>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace rv {

namespace {

QString shownPath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}
} // namespace

// m_trigger is declared after m_tuning, so it binds to an already constructed sequence.
ProgrammableScheduleWindow::ProgrammableScheduleWindow(WindowCreation, const ProgScheduleServices &services)
    : m_schedule(services.schedule), m_tuning(services.tuning, services.runner), m_textType(services.textType),
      m_clock(services.clock), m_life(
                                   this, services.quitting, [this](bool) { emit closing(); },
                                   kProgrammableScheduleWindowNumber, services.windows)
{
    // Controls must exist before nameForScreenReaders finds "entryList" by name and before
    // bindHandlers connects the list and the timer; show comes last.
    layOutWindow();
    createControls();
    nameForScreenReaders(*this, {{"entryList", "Programmable schedule entries"}});
    bindHandlers();
    addMenuCommands();
    show();
}

ProgrammableScheduleWindow::~ProgrammableScheduleWindow() = default;

void ProgrammableScheduleWindow::layOutWindow()
{
    makeContentArea(this, kDesignSize, {64, 64}, {32000, 32000});
    // The time is added by the first tick.
    setWindowTitle(QStringLiteral("Programmable Schedule "));
}

// The list covers the whole content area.
void ProgrammableScheduleWindow::createControls()
{
    auto *layout = new QVBoxLayout(centralWidget());
    layout->setContentsMargins(0, 0, 0, 0);

    // Parented to the window, so the window's object tree deletes it.
    m_model = new ProgScheduleModel(this);
    entryList = new QTableView(centralWidget());
    entryList->setObjectName(QStringLiteral("entryList"));
    entryList->setMinimumSize(1, 1);
    entryList->setModel(m_model);
    entryList->verticalHeader()->hide();
    entryList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    entryList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    entryList->setSelectionBehavior(QAbstractItemView::SelectRows);
    entryList->setSelectionMode(QAbstractItemView::SingleSelection);
    entryList->setDragEnabled(false);
    entryList->horizontalHeader()->setSectionsMovable(false);
    entryList->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(entryList);

    triggerTimer = new QTimer(this);
    triggerTimer->setObjectName(QStringLiteral("triggerTimer"));
    // The timer starts here, before openStep, so the first tick comes about a second after
    // construction.
    triggerTimer->setInterval(1000);
    triggerTimer->start();
}

void ProgrammableScheduleWindow::bindHandlers()
{
    bindListMenu(entryList, {this, handler<&ProgrammableScheduleWindow::buildEntryMenu>},
                 {this, handler<&ProgrammableScheduleWindow::entryMenuChosen>});
    bindHandler(triggerTimer, &QTimer::timeout, this, handler<&ProgrammableScheduleWindow::triggerTick>);
    bindHandler(&m_tuning, &TuningSequence::commandFinished, this,
                handler<&ProgrammableScheduleWindow::reportTuningCommand>);
}

void ProgrammableScheduleWindow::addMenuCommands()
{
    MenuCommands &commands = MenuCommands::instance();
    commands.add(this, "FileSaveProgrammableScheduleWindow",
                 &ProgrammableScheduleWindow::saveProgrammableScheduleCommand);
    commands.add(this, "FileClose", &ProgrammableScheduleWindow::closeCommand);
}

// Nothing is sorted until a heading is clicked; each click sorts once.
void ProgrammableScheduleWindow::openStep()
{
    ColumnWidths::apply(entryList, ProgScheduleModel::columnWidths());
    // Enabling sorting sorts at once by the current indicator; with section -1 the model's sort
    // returns without change, so rows keep their file order.
    entryList->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    entryList->setSortingEnabled(true);
    m_life.opened();
}

void ProgrammableScheduleWindow::openScheduleFile(const QString &path)
{
    const ProgScheduleFile::ReadResult read = ProgScheduleFile::read(path);
    if (!read.opened) {
        dialogLayer().message(this,
                              QStringLiteral("The programmable schedule file \"%1\" was not opened: %2")
                                  .arg(shownPath(path), read.error));
        return;
    }
    // Entries are shown even from a file that is not bound, and they follow any rows already in
    // the list.
    m_model->appendEntries(read.parsed.entries);
    if (read.bindable()) {
        // A later bindable file replaces the bound path, and the unread count becomes that file's
        // alone.
        m_ourFile = path;
        m_unreadLines = read.parsed.unreadLines;
        return;
    }
    dialogLayer().message(this,
                          QStringLiteral("\"%1\" holds no programmable schedule entries (one entry a line, six "
                                         "fields separated by tabs). Save will ask for a file, so that this one "
                                         "is not overwritten.")
                              .arg(shownPath(path)));
}

bool ProgrammableScheduleWindow::saveScheduleFile()
{
    if (m_ourFile.isEmpty())
        return false;
    if (const std::optional<QString> error = ProgScheduleFile::write(m_ourFile, m_model->entries())) {
        // The unread count is kept on failure, so the next Save asks again.
        dialogLayer().message(this,
                              QStringLiteral("The programmable schedule could not be saved to \"%1\": %2\n"
                                             "The file was left as it was.")
                                  .arg(shownPath(m_ourFile), *error));
        return false;
    }
    // The file now holds only entries, so nothing unread remains.
    m_unreadLines = 0;
    return true;
}

bool ProgrammableScheduleWindow::saveProgrammableScheduleCommand()
{
    // Unbound: the save dialog. Bound with unread lines: the question. The command counts as
    // handled even when cancelled or failed.
    const bool fileToWrite = m_ourFile.isEmpty() ? chooseFile() : (m_unreadLines == 0 || mayDropUnreadLines());
    if (fileToWrite)
        saveScheduleFile();
    return true;
}

bool ProgrammableScheduleWindow::chooseFile()
{
    const QString chosen = dialogLayer().saveFile(this, QStringLiteral("Save Programmable Schedule"),
                                                  ProgScheduleFile::defaultFileName(), m_textType.filter());
    if (chosen.isEmpty())
        return false;
    m_ourFile = chosen;
    // A newly chosen file was never read, so none of its lines are counted.
    m_unreadLines = 0;
    return true;
}

// The bound file held lines that are no entries, which a Save there drops:
// the user saves elsewhere, drops them, or keeps the file as it is.
bool ProgrammableScheduleWindow::mayDropUnreadLines()
{
    // With 3 unread lines the message reads "3 lines ... drops them".
    const QString lines = m_unreadLines == 1 ? QStringLiteral("1 line") : QStringLiteral("%1 lines").arg(m_unreadLines);
    DialogQuestion question;
    question.message =
        QStringLiteral("%1 of \"%2\" could not be read as schedule entries; saving to that file "
                       "drops %3.")
            .arg(lines, shownPath(m_ourFile), m_unreadLines == 1 ? QStringLiteral("it") : QStringLiteral("them"));
    question.explanation = QStringLiteral("Save As writes the schedule to another file and leaves this one as it is.");
    question.buttons = {QStringLiteral("Save As..."), QStringLiteral("Drop and Save"), QStringLiteral("Cancel")};
    // Button 0 rebinds through chooseFile; any answer besides 0 and 1, a closed dialog included,
    // cancels.
    switch (dialogLayer().ask(this, question)) {
    case 0:
        return chooseFile();
    case 1:
        return true;
    default:
        return false;
    }
}

bool ProgrammableScheduleWindow::closeCommand()
{
    close();
    return true;
}

void ProgrammableScheduleWindow::addRow(const ProgrammableEntry &entry)
{
    m_model->addEntry(entry);
}

void ProgrammableScheduleWindow::triggerTick()
{
    const QDateTime now = m_clock();
    setWindowTitle(ProgScheduleTrigger::windowTitle(now));
    const TuningSettings settings{m_schedule.autoTune, m_schedule.tuningCommand};
    // The due index is fetched each tick but rebuilt only after a change or a new lead; the fired
    // index is not used here.
    m_trigger.tick(m_model->entries(), m_model->dueIndex(m_schedule.programmableLeadSeconds), now, settings);
}

bool ProgrammableScheduleWindow::buildEntryMenu(QMenu &menu, const QPoint &position)
{
    // rowAt gives -1 below the last row, so no menu appears there.
    const int row = entryList->rowAt(position.y());
    if (row < 0 || row >= m_model->rowCount())
        return false;
    for (const ProgScheduleModel::MenuEntry &entry : ProgScheduleModel::menuItems()) {
        QAction *action = menu.addAction(entry.text);
        // The row is fixed when the menu is built and travels with the item as two ints.
        action->setData(QVariantList{int(entry.item), row});
    }
    return true;
}

void ProgrammableScheduleWindow::entryMenuChosen(const QAction &chosen)
{
    const QVariantList carried = chosen.data().toList();
    // Actions without that pair are ignored; the model rejects a row that is no longer in range.
    if (carried.size() != 2)
        return;
    const int row = carried[1].toInt();
    switch (ProgScheduleModel::MenuItem(carried[0].toInt())) {
    case ProgScheduleModel::MenuItem::DeleteEntry:
        m_model->deleteEntry(row);
        break;
    case ProgScheduleModel::MenuItem::DuplicateEntry:
        m_model->duplicateEntry(row);
        break;
    }
}

// The schedule runs unattended, so a failing tuning command is logged rather
// than shown in a dialog that would wait for someone to close it.
void ProgrammableScheduleWindow::reportTuningCommand(const QString &commandShown, const ProcessOutcome &outcome)
{
    // Success goes to the debug log and failure to a warning with the sequence's failure message.
    if (outcome.succeeded())
        qCDebug(lcSchedule).noquote() << "Tuning command ended:" << commandShown;
    else
        qCWarning(lcSchedule).noquote() << "Tuning command failed:"
                                        << TuningSequence::failureMessage(commandShown, outcome);
}

} // namespace rv
