#pragma once

#include "base/MenuCommands.h"

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QAction;
class QKeyEvent;
class QMainWindow;
class QMenu;
class QWidget;

namespace rv {

// How an item behaves beyond being chosen.
enum class MenuItemKind {
    Ordinary,
    ApplicationMenu, // About / Preferences: shown in the Edit menu on Linux
    Quit,            // the program's quit command
    Separator,
    StandardEdit, // carried out by the focused text field itself (undo, cut, ...)
};

// One item as the bar stores it. `shortcut` keeps the stored text
// ("Cmd+Shift+T"); `keys()` gives the key sequence it stands for.
struct MenuItemDescription {
    QString menu;     // "FileMenu", "EditMenu" or "ControlMenu"
    QString name;     // unique in the bar
    QString text;     // "&" marks the access key; "-" is a separator
    QString shortcut; // empty for none
    MenuItemKind kind = MenuItemKind::Ordinary;
    int64_t index = kNoMenuIndex; // set for the indexed items only
    bool autoEnabled = true;
    bool checkable = false; // items that carry a check mark
};

// The program's one menu bar: File, Edit and Control, every item a QAction
// shared by all windows, so that a change to an item (check mark, enabled,
// visible, text) shows in every window's menus.
//
// Commands: windows and the application offer theirs through MenuCommands
// (base/MenuCommands.h), each an action of its own. A chosen item is offered
// first to the command of its name on the frontmost window, then to the
// application's. A command receives the item's index (kNoMenuIndex for
// unindexed items) and returns true when it carried the command out; returning
// false passes the command on to the application. Every command runs guarded:
// an exception ends it (and the command goes no further) and becomes a warning.
//
// Enabling pass: before a menu opens and before a shortcut acts, every item is
// enabled when it is auto-enabled and something can serve it (a command on the
// frontmost window or on the application; for the standard editing items a
// focused text field); then the application's enabling step and the frontmost
// window's run, and each item takes the state of the command that serves it:
// it is disabled when that action is, ticked when that action is checkable and
// checked, and shows that action's text when it has one. After a command ran,
// its item takes its action's state again.
//
// Shortcuts: "Cmd" is Ctrl, "Option" is Alt. No two items share a key; a text
// field with focus keeps its own editing keys (Ctrl+A selects all in it). A check-mark item ends with its mark exactly
// as its handler (or the next enabling pass) leaves it: Qt's own toggle on triggering is undone.
//
// Typical use by a window:
//   MenuCommands &commands = MenuCommands::instance();
//   commands.attachMenuBar(this);
//   commands.add(this, "ControlStart", [this](int64_t index) { return startCommand(index); });
//   commands.setEnablingStep(this, [this] { enableMenuItems(); });
class MainMenuBar : public QObject {
    Q_OBJECT
public:
    // The one bar, built on first use.
    static MainMenuBar &instance();

    // Every item of the bar at its design state, in bar order (menus excluded).
    static const std::vector<MenuItemDescription> &design();
    // The key sequence of a stored shortcut text ("Cmd+Option+]" -> Ctrl+Alt+]).
    static QKeySequence keys(const QString &shortcutText);

    // Gives `window` a menu bar showing the shared items.
    void attachTo(QMainWindow *window);

    // The item of that name anywhere in the bar, or nullptr.
    QAction *item(const QString &name) const;
    // The indexed item of that name and index, or nullptr.
    QAction *item(const QString &name, int64_t index) const;
    // The stored description of a present item (its state lives on the QAction).
    const MenuItemDescription *description(const QString &name) const;
    // The names of a menu's items in their current order.
    QStringList itemNames(const QString &menuName) const;
    // The text a menu shows as its title ("&File").
    QString menuText(const QString &menuName) const;

    // The window whose handlers come first: the active window, else the
    // attached window that was active last.
    QWidget *frontmostWindow() const;

    // The enabling pass for the frontmost window.
    void runEnablingPass();
    // Chooses the item as the user would from its menu: runs the enabling
    // pass, then dispatches when the item is enabled and visible. Returns true
    // when a handler carried the command out.
    bool choose(const QString &name);
    // The item that a key press acts on after an enabling pass, or nullptr.
    QAction *itemForKeys(const QKeySequence &keys) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Item {
        MenuItemDescription description;
        QAction *action = nullptr;
    };
    struct Menu {
        QString name;
        QString text;
        std::vector<Item> items;
    };
    MainMenuBar();
    void build();
    QAction *makeAction(const MenuItemDescription &description);
    const Item *find(const QString &name) const;
    // The owner whose command serves the item (the frontmost window, else the
    // application), or nothing.
    std::optional<const QObject *> server(const MenuItemDescription &description, QWidget *front) const;
    bool canServe(const MenuItemDescription &description, QWidget *front) const;
    void takeCommandState(const Item &item, QWidget *front);
    bool dispatch(const Item &item, QWidget *front);
    void onTriggered(QAction *action);

    std::vector<Menu> m_menus;
    QPointer<QWidget> m_lastActive;
};

} // namespace rv
