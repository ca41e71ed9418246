// What the schedule window does with a broadcast: tuning to a double-clicked
// one, the list's context menu and the window's menu commands.
#include "schedule/broadcast/BroadcastScheduleWindow.h"

#include "base/Dialogs.h"
#include "base/MenuCommands.h"
#include "logbook/LogbookStore.h"
#include "schedule/broadcast/BroadcastActions.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMetaMethod>

namespace rv {

void BroadcastScheduleWindow::tuneChosenBroadcast()
{
    const BroadcastRow *row = selectedRow();
    if (!row)
        return;
    const ScheduleSettings &schedule = m_settings.schedule;
    m_tuning.tuneFromBroadcast(TuningChoice::fromRow(*row),
                               {schedule.autoTune, schedule.tuningCommand, kTuningCommandTimeLimit});
}

void BroadcastScheduleWindow::showTuningFailure(const QString &commandShown, const ProcessOutcome &outcome)
{
    if (!outcome.succeeded())
        dialogLayer().message(this, TuningSequence::failureMessage(commandShown, outcome));
}

// Each item carries its number; the window keeps the row the menu was made
// for, so that a rebuild of the list while the menu is open changes nothing.
bool BroadcastScheduleWindow::buildBroadcastMenu(QMenu &menu, const QPoint &position)
{
    const QModelIndex index = broadcastList->indexAt(position);
    const BroadcastRow *row = index.isValid() ? m_model.row(index.row()) : nullptr;
    if (!row)
        return false;
    const bool programmableScheduleOpen = m_programmableScheduleOpen && m_programmableScheduleOpen();
    for (const BroadcastActions::MenuItem &item : BroadcastActions::menuItems(programmableScheduleOpen)) {
        QAction *action = menu.addAction(item.text);
        action->setData(int(item.item));
    }
    m_contextRow = *row;
    return true;
}

bool BroadcastScheduleWindow::broadcastMenuChosen(const QAction &hitItem)
{
    if (!m_contextRow)
        return true;
    const BroadcastRow row = *m_contextRow;
    switch (BroadcastActions::Item(hitItem.data().toInt())) {
    case BroadcastActions::Item::LogTransmission:
        BroadcastActions::logTransmission(m_logbook, row, m_clock());
        break;
    case BroadcastActions::Item::AddToProgrammableSchedule:
        emit programmableEntryOffered(BroadcastActions::programmableEntry(row));
        break;
    }
    return true;
}

// ---- Menu commands ----------------------------------------------------------------

void BroadcastScheduleWindow::addMenuCommands()
{
    MenuCommands &commands = MenuCommands::instance();
    commands.add(this, "FileClose", &BroadcastScheduleWindow::closeCommand);
    commands.add(this, "EditCopyFrequency", &BroadcastScheduleWindow::copyFrequencyCommand);
    commands.add(this, "EditKiwiSDR", &BroadcastScheduleWindow::showKiwiSdrCommand);
    commands.setEnablingStep(this, handler<&BroadcastScheduleWindow::enableMenuItems>);
}

// KiwiSDR only while a row is selected and something takes the request.
void BroadcastScheduleWindow::enableMenuItems()
{
    if (QAction *kiwi = MenuCommands::instance().command(this, QStringLiteral("EditKiwiSDR")))
        kiwi->setEnabled(selectedRow() && kiwiSdrConnected());
}

bool BroadcastScheduleWindow::kiwiSdrConnected() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&BroadcastScheduleWindow::kiwiSdrRequested));
}

bool BroadcastScheduleWindow::closeCommand()
{
    close();
    return true;
}

// The frequency as the list shows it, the one a double-click tunes: the
// receiver set to it puts the fax's tones where the engine listens.
bool BroadcastScheduleWindow::copyFrequencyCommand()
{
    if (const BroadcastRow *row = selectedRow())
        QGuiApplication::clipboard()->setText(row->frequency);
    return true;
}

bool BroadcastScheduleWindow::showKiwiSdrCommand()
{
    if (const BroadcastRow *row = selectedRow())
        emit kiwiSdrRequested(row->frequencyKHz());
    return true;
}

} // namespace rv
