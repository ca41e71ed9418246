/*
 * Builds one set of QActions from a fixed item table and shows them in the menu bar of every
 * attached window, so each item's enabled state, check mark and text are shared by all windows. A
 * chosen item, whether picked from a menu, reached by shortcut or passed to choose(), goes through
 * dispatch. Dispatch offers it first to the frontmost window's MenuCommands command and then to
 * the application's, except standard editing items, which go to the focused text field. Before a
 * menu opens and before a Ctrl key reaches Qt's shortcut map, runEnablingPass sets each item's
 * enabled state, runs the enabling steps and copies each serving command's state onto its item.
 * The event filter on the application object also records the window last activated, which
 * frontmostWindow falls back on.
 */
#include "app/MainMenuBar.h"

#include "base/Guarded.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextEdit>

#include <algorithm>

namespace rv {

namespace {

using Kind = MenuItemKind;

// A menu's name must equal the `menu` string that the item helpers below put into descriptions,
// because build() files each item under the menu of that name.
struct MenuTitle {
    const char *name;
    const char *text;
};

// The order here is the order of the menus in every window's bar.
const MenuTitle kMenus[] = {
    {"FileMenu", "&File"},
    {"EditMenu", "&Edit"},
    {"ControlMenu", "&Control"},
};

// The helpers fill the description fields in declaration order (menu, name, text, shortcut, kind,
// index). autoEnabled and checkable keep their defaults unless the call is wrapped in checkable()
// or notAutoEnabled().
MenuItemDescription file(const char *name, const char *text, const char *shortcut = "", Kind kind = Kind::Ordinary,
                         int64_t index = kNoMenuIndex)
{
    return {"FileMenu", name, text, shortcut, kind, index};
}

MenuItemDescription edit(const char *name, const char *text, const char *shortcut = "", Kind kind = Kind::Ordinary)
{
    return {"EditMenu", name, text, shortcut, kind};
}

// Control items always take a shortcut string, which may be empty, as for ControlListSoundDevices.
MenuItemDescription control(const char *name, const char *text, const char *shortcut, int64_t index = kNoMenuIndex)
{
    return {"ControlMenu", name, text, shortcut, Kind::Ordinary, index};
}

// Takes the description by value and returns the changed copy, so it can wrap a helper call inside
// the table.
MenuItemDescription checkable(MenuItemDescription description)
{
    description.checkable = true;
    return description;
}

MenuItemDescription notAutoEnabled(MenuItemDescription description)
{
    description.autoEnabled = false;
    return description;
}

// Every item has a key of its own. Where two items once shared one, the one
// the receive window is used with kept it and the other has Shift added:
// Upcoming Transmissions keeps Ctrl+K (Stop Decoding Audio File acts only
// while a file is decoded), Free Run Ctrl+F (Copy Frequency serves the
// schedule window alone) and Auto Ctrl+A (a focused text field selects all
// with Ctrl+A by itself, before any menu item).
std::vector<MenuItemDescription> buildDesign()
{
    // The order within each menu here is the order shown in it. FileEditReceivedImage (index 1)
    // and ControlShiftLeftMost, ControlStart and ControlStop (index 0) hand their index to the
    // commands; every other item carries kNoMenuIndex.
    return {
        file("FileDecodeAudioFile", "Decode Audio File", "Cmd+O"),
        file("FileStopDecodingAudioFile", "Stop Decoding Audio File", "Cmd+Shift+K"),
        file("FileSetImageSaveDirectory", "Set Image Save Directory..."),
        checkable(file("FileDatedSaveDirectory", "Dated Save Directory")),
        file("FileSaveTimestampedImage", "Save Timestamped Image", "Cmd+S"),
        file("FileOpenSatelliteImage", "Open Satellite Image...", "Cmd+Shift+T"),
        file("FileEditReceivedImage", "Open And Edit Received Image...", "", Kind::Ordinary, 1),
        file("FileSaveEditedImage", "Save Edited Image..."),
        file("FileNewProgrammableScheduleWindow", "New Programmable Schedule Window"),
        file("FileOpenProgrammableScheduleWindow", "Open Programmable Schedule Window..."),
        file("FileSaveProgrammableScheduleWindow", "Save Programmable Schedule Window"),
        file("FileClose", "Close", "Cmd+W"),
        file("FileQuit", "&Quit", "Cmd+Q", Kind::Quit),

        edit("EditHideControls", "Hide Controls", "Cmd+J"),
        edit("ControlZoomIn", "Zoom In", "Cmd++"),
        edit("ControlZoomOut", "Zoom Out", "Cmd+-"),
        edit("EditZoomReset", "Zoom Reset", "Cmd+="),
        edit("EditCopyImage", "Copy Image", "Cmd+G"),
        edit("EditUndo", "&Undo", "Cmd+Z", Kind::StandardEdit),
        edit("EditSeparator1", "-", "", Kind::Separator),
        edit("EditCut", "Cu&t", "Cmd+X", Kind::StandardEdit),
        edit("EditCopy", "&Copy", "Cmd+C", Kind::StandardEdit),
        edit("EditPaste", "&Paste", "Cmd+V", Kind::StandardEdit),
        edit("EditClear", "&Delete", "", Kind::StandardEdit),
        edit("EditCopyFrequency", "Copy Frequency", "Cmd+Shift+F"),
        edit("EditSeparator2", "-", "", Kind::Separator),
        edit("EditSelectAll", "Select &All", "Cmd+Shift+A", Kind::StandardEdit),
        edit("EditAboutKorvaneZORivadurEvu", "About Korvane ZO Rivadur Evu...", "", Kind::ApplicationMenu),
        edit("EditPreferences", "Preferences...", "", Kind::ApplicationMenu),
        edit("EditTileWindows", "Tile Windows"),
        edit("EditUpcomingTransmissions", "Upcoming Transmissions", "Cmd+K"),
        edit("EditGraphicalScheduleWindow", "Graphical Schedule Window"),
        edit("EditOpenRfaxScheduleInBrowser", "Open Rfax Schedule In Browser"),
        edit("EditLoggingWindow", "Logging Window"),
        notAutoEnabled(edit("EditKiwiSDR", "KiwiSDR", "Cmd+B")),
        checkable(edit("EditViewSavedImages", "View Saved Images", "Cmd+M")),
        edit("EditViewNextSavedImage", "View Next Saved Image", "Cmd+Shift+M"),
        edit("EditViewPreviousSavedImage", "View Previous Saved Image", "Cmd+Option+M"),

        control("ControlSlantLeft", "Slant Left", "Cmd+,"),
        control("ControlSlantLeftMore", "Slant Left More", "Cmd+Shift+,"),
        control("ControlSlantLeftMost", "Slant Left Most", "Cmd+Option+,"),
        control("ControlSlantRight", "Slant Right", "Cmd+."),
        control("ControlSlantRightMore", "Slant Right More", "Cmd+Shift+."),
        control("ControlSlantRightMost", "Slant Right Most", "Cmd+Option+."),
        control("ControlShiftLeft", "Shift Left", "Cmd+["),
        control("ControlShiftLeftMore", "Shift Left More", "Cmd+Shift+["),
        control("ControlShiftLeftMost", "Shift Left Most", "Cmd+Option+[", 0),
        control("ControlShiftRight", "Shift Right", "Cmd+]"),
        control("ControlShiftRightMore", "Shift Right More", "Cmd+Shift+]"),
        control("ControlShiftRightMost", "Shift Right Most", "Cmd+Option+]"),
        control("ControlClear", "Clear", "Cmd+L"),
        control("ControlStart", "Start", "Cmd+R", 0),
        control("ControlStop", "Stop", "Cmd+T", 0),
        checkable(control("ControlFreeRun", "Free Run", "Cmd+F")),
        checkable(control("ControlInvert", "Invert", "Cmd+I")),
        checkable(control("ControlAuto", "Auto", "Cmd+A")),
        checkable(control("ControlAutoSave", "Auto Save", "Cmd+E")),
        control("ControlListSoundDevices", "List Sound Devices Again", ""),
    };
}

// The text control that the standard editing items act on, if one has focus.
QWidget *focusedTextControl()
{
    // Only these three widget types count. Any other focus, or none, yields nullptr, which both
    // leaves the standard editing items disabled and keeps them from being carried out.
    QWidget *focus = QApplication::focusWidget();
    if (qobject_cast<QLineEdit *>(focus) || qobject_cast<QTextEdit *>(focus) || qobject_cast<QPlainTextEdit *>(focus))
        return focus;
    return nullptr;
}

void deleteSelection(QLineEdit *line)
{
    // QLineEdit::del removes the selection, or the character right of the cursor when nothing is
    // selected.
    line->del();
}

template <class TextArea> void deleteSelection(TextArea *area)
{
    // The returned cursor is a copy, but edits made through it change the document; with no
    // selection nothing is removed.
    area->textCursor().removeSelectedText();
}

// Maps an item name onto the editor's own slot, so one body serves all three editor types; an
// unrecognised name does nothing. EditClear goes to whichever deleteSelection overload matches the
// editor type.
template <class Editor> void editText(Editor *editor, const QString &name)
{
    if (name == QLatin1String("EditUndo"))
        editor->undo();
    else if (name == QLatin1String("EditCut"))
        editor->cut();
    else if (name == QLatin1String("EditCopy"))
        editor->copy();
    else if (name == QLatin1String("EditPaste"))
        editor->paste();
    else if (name == QLatin1String("EditSelectAll"))
        editor->selectAll();
    else if (name == QLatin1String("EditClear"))
        deleteSelection(editor);
}

// Carries out a standard editing item on the focused text control.
bool performStandardEdit(const QString &name)
{
    // Returns true whenever a text control had focus, even if the name matched none of the editing
    // items.
    QWidget *focus = focusedTextControl();
    if (auto *line = qobject_cast<QLineEdit *>(focus))
        editText(line, name);
    else if (auto *text = qobject_cast<QTextEdit *>(focus))
        editText(text, name);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(focus))
        editText(plain, name);
    return focus != nullptr;
}

// Qt uses the role on macOS to place About, Preferences and Quit in the application menu. For
// example, EditPreferences gets PreferencesRole and the other ApplicationMenu item gets AboutRole.
// All remaining items get NoRole, which also stops Qt's default text-based guessing from
// relocating them.
QAction::MenuRole roleOf(const MenuItemDescription &description)
{
    if (description.kind == Kind::Quit)
        return QAction::QuitRole;
    if (description.kind != Kind::ApplicationMenu)
        return QAction::NoRole;
    return description.name == QLatin1String("EditPreferences") ? QAction::PreferencesRole : QAction::AboutRole;
}

} // namespace

// Allocated once and never deleted, so the shared actions outlive every window. The first call
// must come after the QApplication exists, because the constructor installs a filter on qApp.
MainMenuBar &MainMenuBar::instance()
{
    static MainMenuBar *bar = new MainMenuBar; // lives until the process ends
    return *bar;
}

const std::vector<MenuItemDescription> &MainMenuBar::design()
{
    // Built on the first call and shared afterwards; a function-local static is initialised only
    // once, even across threads.
    static const std::vector<MenuItemDescription> items = buildDesign();
    return items;
}

QKeySequence MainMenuBar::keys(const QString &shortcutText)
{
    if (shortcutText.isEmpty())
        return {};
    // The key is the last character, so "+" itself can be the key. For "Cmd++", the key is '+',
    // and chopping it leaves "Cmd+", which splits (empty parts dropped) into just "Cmd", giving
    // Ctrl++.
    const QChar key = shortcutText.back();
    Qt::KeyboardModifiers modifiers;
    // Modifier words other than Cmd, Shift and Option are ignored. For example, "Cmd+Option+]"
    // yields Ctrl|Alt with key ']'.
    for (const QString &word : shortcutText.chopped(1).split(QLatin1Char('+'), Qt::SkipEmptyParts)) {
        if (word == QLatin1String("Cmd"))
            modifiers |= Qt::ControlModifier;
        else if (word == QLatin1String("Shift"))
            modifiers |= Qt::ShiftModifier;
        else if (word == QLatin1String("Option"))
            modifiers |= Qt::AltModifier;
    }
    // Qt's letter key codes equal the capital letter's code, so upper-casing makes "Cmd+o" and
    // "Cmd+O" both Ctrl+O; punctuation keeps its own code.
    return QKeySequence(QKeyCombination(modifiers, Qt::Key(key.toUpper().unicode())));
}

MainMenuBar::MainMenuBar()
{
    // The actions must exist before the attacher registered below can hand them to a window.
    build();
    // A filter on the application object sees every object's events, which is how window
    // activations and shortcut overrides from all windows arrive here.
    qApp->installEventFilter(this);
    MenuCommands &commands = MenuCommands::instance();
    // MenuCommands calls this to give a window the bar; the captured this stays valid because the
    // bar is never destroyed.
    commands.setMenuBarAttacher([this](QMainWindow *window) { attachTo(window); });
}

void MainMenuBar::build()
{
    for (const MenuTitle &title : kMenus)
        m_menus.push_back({QString::fromLatin1(title.name), QString::fromLatin1(title.text), {}});
    // Each item is appended to the Menu whose name equals its `menu` field, keeping design() order
    // within that menu.
    for (const MenuItemDescription &description : design()) {
        auto menu =
            std::find_if(m_menus.begin(), m_menus.end(), [&](const Menu &m) { return m.name == description.menu; });
        menu->items.push_back({description, makeAction(description)});
    }
}

QAction *MainMenuBar::makeAction(const MenuItemDescription &description)
{
    // Parented to the bar, which owns the action; each window's QMenu only shows it.
    auto *action = new QAction(this);
    action->setObjectName(description.name);
    // A separator gets no text; the "-" in its description only marks it in the table.
    action->setSeparator(description.kind == Kind::Separator);
    if (description.kind != Kind::Separator)
        action->setText(description.text);
    // Empty shortcut text gives an empty QKeySequence, which means no shortcut.
    action->setShortcut(keys(description.shortcut));
    action->setMenuRole(roleOf(description));
    action->setCheckable(description.checkable);
    // The action is captured in the lambda, so onTriggered knows which item fired.
    connect(action, &QAction::triggered, this, [this, action] { onTriggered(action); });
    return action;
}

// Each call adds all three menus to the window's bar, holding the same QAction objects as every
// other window's menus.
void MainMenuBar::attachTo(QMainWindow *window)
{
    QMenuBar *bar = window->menuBar();
    for (const Menu &menu : m_menus) {
        QMenu *shown = bar->addMenu(menu.text);
        shown->setObjectName(menu.name);
        for (const Item &item : menu.items)
            shown->addAction(item.action);
        // Opening any of these menus refreshes every item in the bar first.
        connect(shown, &QMenu::aboutToShow, this, &MainMenuBar::runEnablingPass);
    }
}

// Linear search, first match wins. The returned pointer points into m_menus, which is filled only
// by build(), so it stays valid.
const MainMenuBar::Item *MainMenuBar::find(const QString &name) const
{
    for (const Menu &menu : m_menus)
        for (const Item &item : menu.items)
            if (item.description.name == name)
                return &item;
    return nullptr;
}

QAction *MainMenuBar::item(const QString &name) const
{
    const Item *found = find(name);
    return found ? found->action : nullptr;
}

QAction *MainMenuBar::item(const QString &name, int64_t index) const
{
    const Item *found = find(name);
    // For example, item("ControlStart", 0) returns the action and item("ControlStart", 1) returns
    // nullptr; an unindexed item matches only kNoMenuIndex.
    return found && found->description.index == index ? found->action : nullptr;
}

const MenuItemDescription *MainMenuBar::description(const QString &name) const
{
    const Item *found = find(name);
    return found ? &found->description : nullptr;
}

// An unknown menu name gives an empty list.
QStringList MainMenuBar::itemNames(const QString &menuName) const
{
    QStringList names;
    for (const Menu &menu : m_menus)
        if (menu.name == menuName)
            for (const Item &item : menu.items)
                names << item.description.name;
    return names;
}

// An unknown menu name gives an empty string.
QString MainMenuBar::menuText(const QString &menuName) const
{
    for (const Menu &menu : m_menus)
        if (menu.name == menuName)
            return menu.text;
    return {};
}

QWidget *MainMenuBar::frontmostWindow() const
{
    if (QWidget *active = QApplication::activeWindow())
        return active;
    // m_lastActive holds any window that received WindowActivate. QPointer turns null once that
    // window is destroyed, and a hidden window is not used.
    return m_lastActive && m_lastActive->isVisible() ? m_lastActive.data() : nullptr;
}

std::optional<const QObject *> MainMenuBar::server(const MenuItemDescription &description, QWidget *front) const
{
    const MenuCommands &commands = MenuCommands::instance();
    // A command on the frontmost window takes precedence over the application's command of the
    // same name.
    if (front && commands.command(front, description.name))
        return front;
    if (commands.command(MenuCommands::kApplication, description.name))
        return MenuCommands::kApplication;
    return std::nullopt;
}

bool MainMenuBar::canServe(const MenuItemDescription &description, QWidget *front) const
{
    // Standard editing items depend only on text focus, never on a registered command.
    if (description.kind == Kind::StandardEdit)
        return focusedTextControl() != nullptr;
    return server(description, front).has_value();
}

// The item shows the state its serving command's action was given.
void MainMenuBar::takeCommandState(const Item &item, QWidget *front)
{
    // With no serving command, the item keeps whatever state the enabling pass gave it.
    const std::optional<const QObject *> owner = server(item.description, front);
    if (!owner)
        return;
    const QAction *command = MenuCommands::instance().command(*owner, item.description.name);
    // An item that is not auto-enabled follows its command's enabled state exactly. An
    // auto-enabled item was already switched on when served, so its command can only turn it off
    // here.
    if (!item.description.autoEnabled)
        item.action->setEnabled(command->isEnabled());
    else if (!command->isEnabled())
        item.action->setEnabled(false);
    if (command->isCheckable()) {
        // Blocking the item's signals keeps this mark change from emitting toggled.
        const QSignalBlocker blocker(item.action);
        item.action->setChecked(command->isChecked());
    }
    if (!command->text().isEmpty())
        item.action->setText(command->text());
}

void MainMenuBar::runEnablingPass()
{
    QWidget *front = frontmostWindow();
    MenuCommands &commands = MenuCommands::instance();
    for (const Menu &menu : m_menus)
        for (const Item &item : menu.items) {
            if (item.description.kind == Kind::Separator)
                continue;
            // First phase: reset each item from serving alone. Each non-auto-enabled item's
            // command action is also switched off, so it stays off unless an enabling step turns
            // it on.
            item.action->setEnabled(item.description.autoEnabled && canServe(item.description, front));
            // An item without automatic enabling is off unless an enabling step turns its command on.
            if (const std::optional<const QObject *> owner = server(item.description, front);
                owner && !item.description.autoEnabled)
                commands.command(*owner, item.description.name)->setEnabled(false);
        }
    // The application's step runs before the frontmost window's, and both run after the reset
    // above, so whatever they enable is what the items take next.
    commands.runEnablingStep(MenuCommands::kApplication);
    if (front)
        commands.runEnablingStep(front);
    // Last phase: copy command state onto each item. For example, EditKiwiSDR with a window
    // command was turned off above; if the window's enabling step enabled its command, the item
    // becomes enabled here. Standard editing items keep the focus-based state from the first
    // phase.
    for (const Menu &menu : m_menus)
        for (const Item &item : menu.items)
            if (item.description.kind != Kind::Separator && item.description.kind != Kind::StandardEdit)
                takeCommandState(item, front);
}

QAction *MainMenuBar::itemForKeys(const QKeySequence &keys) const
{
    for (const Menu &menu : m_menus)
        for (const Item &item : menu.items)
            if (item.action->shortcut() == keys && item.action->isEnabled() && item.action->isVisible())
                return item.action;
    return nullptr;
}

bool MainMenuBar::choose(const QString &name)
{
    // Refreshing first keeps a stale enabled state from blocking or allowing the choice.
    runEnablingPass();
    const Item *found = find(name);
    if (!found || !found->action->isEnabled() || !found->action->isVisible())
        return false;
    return dispatch(*found, frontmostWindow());
}

void MainMenuBar::onTriggered(QAction *action)
{
    if (action->isCheckable()) { // the handler sets the mark; undo Qt's own toggle
        const QSignalBlocker blocker(action);
        action->setChecked(!action->isChecked());
    }
    // The objectName was set to the item's name in makeAction, so this finds the item that fired.
    if (const Item *found = find(action->objectName()))
        dispatch(*found, frontmostWindow());
}

bool MainMenuBar::dispatch(const Item &item, QWidget *front)
{
    if (item.description.kind == Kind::StandardEdit)
        return performStandardEdit(item.description.name);
    using Outcome = MenuCommands::Outcome;
    MenuCommands &commands = MenuCommands::instance();
    // With no frontmost window, the command goes straight to the application. NoCommand or
    // Declined from the window passes it on, while any other outcome from the window ends the
    // search.
    Outcome outcome = front ? commands.run(front, item.description.name, item.description.index) : Outcome::NoCommand;
    if (outcome == Outcome::NoCommand || outcome == Outcome::Declined)
        outcome = commands.run(MenuCommands::kApplication, item.description.name, item.description.index);
    // The frontmost window is read again because the command may have closed or activated a
    // window.
    takeCommandState(item, frontmostWindow());
    // Only Handled counts as carried out; a declined or missing application command gives false.
    return outcome == Outcome::Handled;
}

bool MainMenuBar::eventFilter(QObject *watched, QEvent *event)
{
    // Only top-level widgets are recorded, so activation events of child widgets are ignored.
    if (event->type() == QEvent::WindowActivate && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->isWindow())
            m_lastActive = widget;
    } else if (event->type() == QEvent::ShortcutOverride) {
        // Every menu shortcut holds Ctrl: bring the items up to date before
        // Qt's shortcut map decides which action the key belongs to.
        if (static_cast<QKeyEvent *>(event)->modifiers() & Qt::ControlModifier)
            runEnablingPass();
    }
    // The event always continues to its target; the filter only observes.
    return QObject::eventFilter(watched, event);
}

} // namespace rv
