/*
 * Keeps, per owner object (nullptr for the application), a hash from item names to an action and a
 * handler, plus an optional enabling step. The first add or setEnablingStep for an owner creates
 * its entry, which is dropped when that owner is destroyed. Both an action's trigger and the menu
 * bar end in run, which looks the command up by owner and name at that moment, so a trigger
 * reaches whatever handler is registered then. Handlers and enabling steps run guarded.
 */
#include "base/MenuCommands.h"

#include "base/Guarded.h"

#include <QAction>

namespace rv {

MenuCommands &MenuCommands::instance()
{
    static MenuCommands *commands = new MenuCommands; // lives until the process ends
    return *commands;
}

MenuCommands::Owner &MenuCommands::ownerEntry(QObject *owner)
{
    // Only a non-null owner's first entry connects `destroyed`, so no owner is connected twice.
    // The application key has no object to watch.
    if (owner && !m_owners.contains(owner))
        connect(owner, &QObject::destroyed, this, [this, owner] { m_owners.remove(owner); });
    return m_owners[owner];
}

QAction *MenuCommands::add(QObject *owner, const QString &itemName, Handler handler)
{
    Owner &entry = ownerEntry(owner);
    // deleteLater keeps the replaced action alive until control returns to the event loop.
    if (QAction *previous = entry.commands.value(itemName).action)
        previous->deleteLater();
    auto *action = new QAction(owner ? owner : this);
    action->setObjectName(itemName);
    // A window may also put its actions in menus of its own.
    connect(action, &QAction::triggered, this, [this, owner, itemName] { run(owner, itemName, kNoMenuIndex); });
    entry.commands.insert(itemName, {action, std::move(handler)});
    return action;
}

void MenuCommands::remove(const QObject *owner, const QString &itemName)
{
    const auto found = m_owners.find(owner);
    if (found == m_owners.end())
        return;
    if (QAction *action = found->commands.take(itemName).action)
        action->deleteLater();
}

QAction *MenuCommands::command(const QObject *owner, const QString &itemName) const
{
    const auto found = m_owners.constFind(owner);
    if (found == m_owners.cend())
        return nullptr;
    return found->commands.value(itemName).action;
}

MenuCommands::Outcome MenuCommands::run(const QObject *owner, const QString &itemName, int64_t index)
{
    const auto found = m_owners.constFind(owner);
    if (found == m_owners.cend() || !found->commands.contains(itemName))
        return Outcome::NoCommand;
    // A copy, so the call stays valid even if the handler removes or replaces its own command.
    const Handler handler = found->commands.value(itemName).handler;
    bool handled = false;
    const QByteArray name = itemName.toUtf8();
    if (!runGuarded(name.constData(), [&] { handled = handler(index); }))
        return Outcome::Failed;
    return handled ? Outcome::Handled : Outcome::Declined;
}

void MenuCommands::setEnablingStep(QObject *owner, EnablingStep step)
{
    ownerEntry(owner).enablingStep = std::move(step);
}

void MenuCommands::runEnablingStep(const QObject *owner)
{
    const auto found = m_owners.constFind(owner);
    if (found == m_owners.cend() || !found->enablingStep)
        return;
    // Copied for the same reason: the step may replace itself while it runs.
    const EnablingStep step = found->enablingStep;
    runGuarded(owner ? "enableMenuItems" : "App.enableMenuItems", step);
}

void MenuCommands::attachMenuBar(QMainWindow *window)
{
    if (m_attacher)
        m_attacher(window);
}

void MenuCommands::setMenuBarAttacher(MenuBarAttacher attacher)
{
    m_attacher = std::move(attacher);
}

} // namespace rv
