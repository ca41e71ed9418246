#pragma once

#include "base/MenuCommands.h"

#include <QAction>
#include <QString>

// A window's own menu commands, chosen as the menu bar chooses them while the
// window is in front: the window's enabling step runs first, and a command
// runs only while its action is enabled and visible. The bar itself lives in
// app/ and is tested there; a window's tests need no more of it than this.
class WindowCommands {
public:
    explicit WindowCommands(const QObject *window) : m_window(window) { }

    // The window's action for the item, or nullptr.
    QAction *item(const QString &name) const { return rv::MenuCommands::instance().command(m_window, name); }
    void runEnablingPass() const { rv::MenuCommands::instance().runEnablingStep(m_window); }
    // Whether the command ran and carried out what it was asked.
    bool choose(const QString &name, int64_t index = rv::kNoMenuIndex) const
    {
        runEnablingPass();
        const QAction *action = item(name);
        if (!action || !action->isEnabled() || !action->isVisible())
            return false;
        return rv::MenuCommands::instance().run(m_window, name, index) == rv::MenuCommands::Outcome::Handled;
    }

private:
    const QObject *m_window;
};

// Chooses a window's own menu command, as the menu bar does while the window
// is in front; whether it ran and carried out what it was asked.
inline bool chooseCommand(const QObject &window, const QString &name, int64_t index = rv::kNoMenuIndex)
{
    return WindowCommands(&window).choose(name, index);
}
