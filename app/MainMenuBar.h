#pragma once

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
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

inline constexpr int64_t kNoMenuIndex = -1;

// One item as the bar stores it. `shortcut` keeps the stored text
// ("Cmd+Shift+T"); `keys()` gives the key sequence it stands for.
struct MenuItemSpec {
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
// visible, text, removal) shows in every window's menus.
//
// Handlers: a chosen item is offered first to the handler bound to its name on
// the frontmost window, then to the one bound on the application object. A
// handler receives the item's index (kNoMenuIndex for unindexed items) and
// returns true when it carried the command out; returning false passes the
// command on to the application object. Every handler runs guarded: an
// exception ends it and goes to the diagnostic sink.
//
// Enabling pass: before a menu opens and before a shortcut acts, every item is
// enabled when it is auto-enabled and something can serve it (a handler on the
// frontmost window or on the application object; for the standard editing
// items a focused text field), then the application object's enabling step and
// the frontmost window's run and may change any item.
//
// Shortcuts: "Cmd" is Ctrl, "Option" is Alt. Where several enabled items share
// a key (Ctrl+K, Ctrl+F, Ctrl+A) the first of them in bar order (File, Edit,
// Control, top to bottom) acts; a text field with focus keeps its own editing
// keys. A check-mark item ends with its mark exactly as its handler (or the
// next enabling pass) leaves it: Qt's own toggle on triggering is undone.
//
// Typical use by a window:
//   MainMenuBar::instance().attachTo(this);
//   MainMenuBar::instance().bindWindowHandler(this, "ControlStart",
//       [this](int64_t index) { return _ControlStart_Action(index); });
//   MainMenuBar::instance().setEnablingStep(this, [this] { Event_EnableMenuItems(); });
class MainMenuBar : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<bool(int64_t index)>;
    using EnablingStep = std::function<void()>;

    // The one bar, built on first use.
    static MainMenuBar &instance();

    // Every item of the bar at its design state, in bar order (menus excluded).
    static const std::vector<MenuItemSpec> &design();
    // The key sequence of a stored shortcut text ("Cmd+Option+]" -> Ctrl+Alt+]).
    static QKeySequence keys(const QString &shortcutText);

    // Gives `window` a menu bar showing the shared items.
    void attachTo(QMainWindow *window);

    // The item of that name anywhere in the bar, or nullptr.
    QAction *item(const QString &name) const;
    // The indexed item of that name and index, or nullptr.
    QAction *item(const QString &name, int64_t index) const;
    // The stored description of a present item (its state lives on the QAction).
    const MenuItemSpec *spec(const QString &name) const;
    // The names of a menu's items in their current order.
    QStringList itemNames(const QString &menuName) const;
    // The text a menu shows as its title ("&File").
    QString menuText(const QString &menuName) const;
    // Removes the item of that name from its menu in every window; false when
    // there is no such item (any more).
    bool removeItem(const QString &name);

    // An empty handler removes the binding.
    void bindWindowHandler(QWidget *window, const QString &itemName, Handler handler);
    void bindAppHandler(const QString &itemName, Handler handler);
    void setEnablingStep(QWidget *window, EnablingStep step);
    void setAppEnablingStep(EnablingStep step);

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
        MenuItemSpec spec;
        QAction *action = nullptr;
    };
    struct Menu {
        QString name;
        QString text;
        std::vector<Item> items;
    };
    struct WindowBindings {
        QHash<QString, Handler> handlers;
        EnablingStep enablingStep;
    };

    MainMenuBar();
    void build();
    QAction *makeAction(const MenuItemSpec &spec);
    const Item *find(const QString &name) const;
    bool canServe(const MenuItemSpec &spec, QWidget *front) const;
    bool dispatch(const Item &item, QWidget *front);
    bool runHandler(const Handler &handler, const MenuItemSpec &spec, bool *handled);
    void onTriggered(QAction *action);
    void resolveSharedShortcuts();
    WindowBindings &bindingsFor(QWidget *window);

    std::vector<Menu> m_menus;
    QList<QPointer<QMenu>> m_shownMenus; // the QMenus of every attached window
    QHash<QWidget *, WindowBindings> m_windows;
    WindowBindings m_app;
    QPointer<QWidget> m_lastActive;
    std::vector<std::vector<QAction *>> m_sharedKeyGroups; // items sharing one key, in bar order
};

} // namespace rv
