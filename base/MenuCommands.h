#pragma once

#include "base/Handler.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <type_traits>

class QAction;
class QMainWindow;

namespace rv {

inline constexpr int64_t kNoMenuIndex = -1;

// The commands that windows and the application offer to the program's one
// menu bar, by item name. A window adds its commands when it is built; each
// is a QAction the window owns, whose check mark, enabled state and text are
// the window's to set: the menu bar shows them while that window is in front
// (after the window's enabling step) and otherwise leaves the item to the
// window in front or to the application. A command's handler receives the
// item's index (kNoMenuIndex for unindexed items) and answers whether it
// carried the command out; one that answers false passes the command on to
// the application.
//
// The menu bar itself (app/MainMenuBar) is above every window; windows reach
// it only through this registry.
class MenuCommands : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<bool(int64_t index)>;
    using EnablingStep = std::function<void()>;
    using MenuBarAttacher = std::function<void(QMainWindow *window)>;

    // The owner key of the application's own commands.
    static constexpr QObject *kApplication = nullptr;

    // The registry of the process (the one menu bar's).
    static MenuCommands &instance();

    // Adds `owner`'s command for the item `itemName` and returns its action,
    // a child of `owner` (of the registry for the application). A command
    // added again replaces the earlier one.
    QAction *add(QObject *owner, const QString &itemName, Handler handler);
    // Adds a window's command: its member function, which answers whether it
    // carried the command out (and may take the item's index), run under the
    // item's name as the window's handlers run (runHandler). `itemName` is a
    // text that lives as long as the program.
    template <class Owner, class... Parameters>
    QAction *add(Owner *owner, const char *itemName, bool (Owner::*method)(Parameters...))
    {
        return add(owner, QLatin1String(itemName), [owner, itemName, method](int64_t index) {
            bool done = false;
            runHandler(itemName, [&] {
                if constexpr (sizeof...(Parameters) == 1)
                    done = std::invoke(method, owner, index);
                else
                    done = std::invoke(method, owner);
            });
            return done;
        });
    }
    // Takes `owner`'s command for that item away.
    void remove(const QObject *owner, const QString &itemName);
    // The action of `owner`'s command for that item, or nullptr.
    QAction *command(const QObject *owner, const QString &itemName) const;
    enum class Outcome { NoCommand, Handled, Declined, Failed };
    // Runs `owner`'s command for that item, guarded: Failed when it threw.
    Outcome run(const QObject *owner, const QString &itemName, int64_t index);

    // The step the menu bar runs before a menu opens or a shortcut acts
    // while `owner` is in front (for the application: always, first).
    void setEnablingStep(QObject *owner, EnablingStep step);
    // A window's enabling step: its handler, run as the window's handlers run.
    template <class Owner, class Method> void setEnablingStep(Owner *owner, rv::Handler<Method> step)
    {
        setEnablingStep(owner, [owner, step] { runHandler(owner, step); });
    }
    void runEnablingStep(const QObject *owner);

    // Gives a window the shared menu bar (the bar registers how).
    void attachMenuBar(QMainWindow *window);
    void setMenuBarAttacher(MenuBarAttacher attacher);

private:
    struct Command {
        QPointer<QAction> action;
        Handler handler;
    };
    struct Owner {
        QHash<QString, Command> commands;
        EnablingStep enablingStep;
    };

    Owner &ownerEntry(QObject *owner);

    QHash<const QObject *, Owner> m_owners;
    MenuBarAttacher m_attacher;
};

} // namespace rv
