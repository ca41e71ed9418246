/*
 * Tests the one shared menu bar and the command table behind it, both reached through process-wide
 * singletons. The tests cover the bar's fixed design of item names, texts and keys. They check how
 * a chosen item or key press goes first to the active window's handler and then to the
 * application's. They check how an enabling pass turns each item on or off before a menu opens or
 * a key acts. State put into either singleton outlives the test that put it there, so tests that
 * add application handlers or steps remove or reset them before they end.
 */
#include "app/MainMenuBar.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHash>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTest>

#include <stdexcept>

using rv::MainMenuBar;

namespace {

// Shorthands for the two shared singletons; anything registered through them stays for later tests
// unless removed.
MainMenuBar &bar()
{
    return MainMenuBar::instance();
}

rv::MenuCommands &commands()
{
    return rv::MenuCommands::instance();
}

// A shown, active window holding the shared menu bar.
struct FrontWindow {
    QMainWindow window;
    // Attaching the bar and activating the window makes it the front window that choose() and key
    // presses route to first. The wait is an EXPECT, so a window that never becomes active fails
    // the test instead of aborting the constructor.
    FrontWindow()
    {
        bar().attachTo(&window);
        window.resize(300, 200);
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

// Lists, in display order, the object names of the actions a window's own menu bar shows under the
// menu with that object name. It returns an empty list when no menu has that name. The tests
// compare this list against the bar's design.
QStringList shownNames(QMainWindow &window, const QString &menuName)
{
    QStringList names;
    for (QAction *menuAction : window.menuBar()->actions())
        if (menuAction->menu()->objectName() == menuName)
            for (QAction *action : menuAction->menu()->actions())
                names << action->objectName();
    return names;
}

} // namespace

TEST(MainMenuBar, HoldsEveryItemInBarOrder)
{
    // Separators are named items of their own (EditSeparator2 below), so adding any item shifts
    // every later position and count checked here.
    EXPECT_EQ(bar().itemNames("FileMenu").size(), 13);
    EXPECT_EQ(bar().itemNames("EditMenu").size(), 25);
    EXPECT_EQ(bar().itemNames("ControlMenu").size(), 20);
    EXPECT_EQ(bar().itemNames("FileMenu").at(5), "FileOpenSatelliteImage");
    EXPECT_EQ(bar().itemNames("EditMenu").at(13), "EditSelectAll");
    EXPECT_EQ(bar().itemNames("ControlMenu").at(18), "ControlAutoSave");
    EXPECT_EQ(bar().itemNames("ControlMenu").at(19), "ControlListSoundDevices");
    EXPECT_EQ(bar().menuText("FileMenu"), "&File");
    EXPECT_EQ(bar().menuText("ControlMenu"), "&Control");

    EXPECT_EQ(bar().item("FileQuit")->text(), "&Quit");
    EXPECT_EQ(bar().description("FileOpenSatelliteImage")->shortcut, "Cmd+Shift+T");
    EXPECT_TRUE(bar().item("EditSeparator2")->isSeparator());
    EXPECT_FALSE(bar().description("EditKiwiSDR")->autoEnabled);
    EXPECT_TRUE(bar().description("EditTileWindows")->autoEnabled);

    // The index is the number a handler receives; FileEditReceivedImage passes 1, as the routing
    // test sees in "app edit 1". item(name, n) matches the name and index together, so the three
    // control items answer to 0 and not to 1. Items without an index carry kNoMenuIndex.
    EXPECT_EQ(bar().description("FileEditReceivedImage")->index, 1);
    for (const char *name : {"ControlShiftLeftMost", "ControlStart", "ControlStop"}) {
        EXPECT_EQ(bar().description(name)->index, 0) << name;
        EXPECT_NE(bar().item(name, 0), nullptr) << name;
        EXPECT_EQ(bar().item(name, 1), nullptr) << name;
    }
    EXPECT_EQ(bar().description("ControlShiftLeft")->index, rv::kNoMenuIndex);
    EXPECT_EQ(bar().item("NoSuchItem"), nullptr);
}

// Alt and a letter opens each menu, and no two menus share the letter.
TEST(MainMenuBar, EveryMenuOpensWithItsOwnLetter)
{
    // The letter after & is the Alt key for the menu; letters are lower-cased before comparing, so
    // "&File" and "&file" would count as a clash.
    QSet<QChar> letters;
    for (const char *menu : {"FileMenu", "EditMenu", "ControlMenu"}) {
        const QString text = bar().menuText(menu);
        const qsizetype mark = text.indexOf(u'&');
        ASSERT_TRUE(mark >= 0 && mark + 1 < text.size() && text[mark + 1].isLetter()) << text.toStdString();
        EXPECT_FALSE(letters.contains(text[mark + 1].toLower())) << text.toStdString();
        letters.insert(text[mark + 1].toLower());
    }
}

TEST(MainMenuBar, ShortcutTextsMapCmdToCtrlAndOptionToAlt)
{
    // Stored shortcuts use Cmd and Option, which keys() maps to Ctrl and Alt. It must take the
    // last + of "Cmd++" as the key and not as a separator. The empty text maps to an empty
    // sequence.
    const struct {
        const char *stored;
        QKeySequence expected;
    } cases[] = {
        {"Cmd+O", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"Cmd+Shift+T", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T)},
        {"Cmd+Option+]", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_BracketRight)},
        {"Cmd++", QKeySequence(Qt::CTRL | Qt::Key_Plus)},
        {"Cmd+-", QKeySequence(Qt::CTRL | Qt::Key_Minus)},
        {"Cmd+=", QKeySequence(Qt::CTRL | Qt::Key_Equal)},
        {"Cmd+,", QKeySequence(Qt::CTRL | Qt::Key_Comma)},
        {"Cmd+Shift+.", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Period)},
        {"", QKeySequence()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MainMenuBar::keys(c.stored), c.expected) << c.stored;
    // The same mapping reaches the live action: Cmd+Option+, on this item becomes Ctrl+Alt+Comma.
    EXPECT_EQ(bar().item("ControlSlantLeftMost")->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Comma));
}

TEST(MainMenuBar, OneSetOfItemsShownInEveryWindow)
{
    // Both windows show the bar's own actions rather than copies, so a check set once on the bar's
    // item is seen in each window. Position 16 is ControlInvert's place in the Control menu.
    QMainWindow first, second;
    bar().attachTo(&first);
    bar().attachTo(&second);
    EXPECT_EQ(shownNames(first, "EditMenu"), bar().itemNames("EditMenu"));
    EXPECT_EQ(shownNames(second, "ControlMenu"), bar().itemNames("ControlMenu"));

    QAction *invert = bar().item("ControlInvert");
    invert->setChecked(true);
    for (QMainWindow *window : {&first, &second}) {
        QAction *shown = window->menuBar()->findChild<QMenu *>("ControlMenu")->actions().at(16);
        EXPECT_EQ(shown->objectName(), "ControlInvert");
        EXPECT_TRUE(shown->isChecked());
    }
    EXPECT_EQ(shownNames(second, "FileMenu"), bar().itemNames("FileMenu"));
}

TEST(MainMenuBar, ChosenItemGoesToFrontWindowThenToApp)
{
    FrontWindow front;
    QMainWindow other;
    QStringList calls;
    // Handlers are keyed by owner (a window or kApplication) and item name, and take the item's
    // index. ControlStart has a handler on the front window, and that handler wins.
    // EditTileWindows is served only by a window that is not in front, so the call falls through
    // to the application. The third call shows index 1 passed along.
    commands().add(&front.window, "ControlStart", [&](int64_t index) {
        calls << QString("window %1").arg(index);
        return true;
    });
    commands().add(&other, "EditTileWindows", [&](int64_t) {
        calls << "background window";
        return true;
    });
    commands().add(rv::MenuCommands::kApplication, "ControlStart", [&](int64_t) {
        calls << "app start";
        return true;
    });
    commands().add(rv::MenuCommands::kApplication, "EditTileWindows", [&](int64_t) {
        calls << "app tile";
        return true;
    });
    commands().add(rv::MenuCommands::kApplication, "FileEditReceivedImage", [&](int64_t index) {
        calls << QString("app edit %1").arg(index);
        return true;
    });

    EXPECT_TRUE(bar().choose("ControlStart"));
    EXPECT_TRUE(bar().choose("EditTileWindows"));
    EXPECT_TRUE(bar().choose("FileEditReceivedImage"));
    EXPECT_EQ(calls, QStringList({"window 0", "app tile", "app edit 1"}));

    // A window handler that declines passes the command on.
    calls.clear();
    // Adding under the same owner and name replaces the earlier handler: only "window declines" is
    // recorded. Its false return sends the command on to the application.
    commands().add(&front.window, "ControlStart", [&](int64_t) {
        calls << "window declines";
        return false;
    });
    EXPECT_TRUE(bar().choose("ControlStart"));
    EXPECT_EQ(calls, QStringList({"window declines", "app start"}));

    // A handler that throws ends the command and reports to the sink.
    calls.clear();
    LogCapture log;
    const QStringList &diagnostics = log.lines;
    // choose() catches the throw, returns false and skips the application handler. It writes
    // exactly one diagnostic, which names the item.
    commands().add(&front.window, "ControlStart",
                   [&](int64_t) -> bool { throw std::runtime_error("no such engine function"); });
    EXPECT_FALSE(bar().choose("ControlStart"));
    EXPECT_TRUE(calls.isEmpty());
    ASSERT_EQ(diagnostics.size(), 1);
    EXPECT_TRUE(diagnostics[0].contains("ControlStart")) << diagnostics[0].toStdString();
    // Application handlers capture this test's local list by reference, so they are removed before
    // it goes out of scope.
    for (const char *name : {"ControlStart", "EditTileWindows", "FileEditReceivedImage"})
        commands().remove(rv::MenuCommands::kApplication, name);
}

TEST(MainMenuBar, EnablingPassDisablesWhatNothingServesAndRunsSteps)
{
    FrontWindow front;
    // In the pass, an auto-enabled item stays on only if some owner has a handler for it. An item
    // with autoEnabled false stays off unless a step enables it. Copy stays off while no text
    // field has focus. Each owner's step runs once per pass, the application's included.
    commands().add(&front.window, "ControlClear", [](int64_t) { return true; });
    commands().add(&front.window, "EditKiwiSDR", [](int64_t) { return true; });
    int appSteps = 0;
    commands().setEnablingStep(rv::MenuCommands::kApplication, [&] { ++appSteps; });
    commands().setEnablingStep(&front.window, [] { bar().item("ControlClear")->setChecked(false); });

    bar().runEnablingPass();
    EXPECT_TRUE(bar().item("ControlClear")->isEnabled());
    EXPECT_FALSE(bar().item("ControlStart")->isEnabled()) << "no handler anywhere";
    EXPECT_FALSE(bar().item("EditKiwiSDR")->isEnabled()) << "not auto-enabled";
    EXPECT_FALSE(bar().item("EditCopy")->isEnabled()) << "no text field has focus";
    EXPECT_EQ(appSteps, 1);

    // An item without automatic enabling is on while the window's step turns its command on.
    bool kiwiOffered = true;
    // command() returns the window's registered command for an item. An item without automatic
    // enabling follows only what the current pass's steps do to that command.
    commands().setEnablingStep(&front.window,
                               [&] { commands().command(&front.window, "EditKiwiSDR")->setEnabled(kiwiOffered); });
    bar().runEnablingPass();
    EXPECT_TRUE(bar().item("EditKiwiSDR")->isEnabled());
    kiwiOffered = false;
    bar().runEnablingPass();
    EXPECT_FALSE(bar().item("EditKiwiSDR")->isEnabled());
    commands().setEnablingStep(&front.window, [] {});
    bar().runEnablingPass();
    EXPECT_FALSE(bar().item("EditKiwiSDR")->isEnabled()) << "a step that leaves the command alone leaves it off";
    // choose() refuses an item the last pass left disabled; no handler serves ControlStart in this
    // test.
    EXPECT_FALSE(bar().choose("ControlStart"));

    // Opening a menu runs the pass first.
    auto *fileMenu = front.window.menuBar()->findChild<QMenu *>("FileMenu");
    ASSERT_NE(fileMenu, nullptr);
    const int before = appSteps;
    // Showing the menu runs the pass once before it appears, so the application step count rises
    // by exactly one.
    fileMenu->popup(QPoint(10, 10));
    EXPECT_EQ(appSteps, before + 1);
    fileMenu->close();
    // The application step captures appSteps by reference, so it is replaced with an empty one
    // before that local goes away.
    commands().setEnablingStep(rv::MenuCommands::kApplication, {});
}

TEST(MainMenuBar, ShortcutRunsTheEnablingPassFirst)
{
    FrontWindow front;
    bool decoding = false;
    int stops = 0;
    commands().add(&front.window, "FileStopDecodingAudioFile", [&](int64_t) { return ++stops, true; });
    // The item is disabled by the last pass; only the pass run for the key
    // press itself can enable it.
    commands().setEnablingStep(&front.window, [&] { bar().item("FileStopDecodingAudioFile")->setEnabled(decoding); });
    bar().runEnablingPass();
    decoding = true;
    // The item was disabled by the last pass. The handler runs only if a pass runs for this very
    // press, after decoding became true.
    QTest::keyClick(&front.window, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(stops, 1);
}

// No key is shown on two items, so the key does what its one item says.
TEST(MainMenuBar, NoTwoItemsShareAKey)
{
    // Each mapped key sequence may have one owner. 41 is the number of items in the design with a
    // shortcut, so adding or dropping a keyed item changes it.
    QHash<QKeySequence, QString> owners;
    for (const rv::MenuItemDescription &description : MainMenuBar::design()) {
        if (description.shortcut.isEmpty())
            continue;
        const QKeySequence keys = MainMenuBar::keys(description.shortcut);
        EXPECT_FALSE(owners.contains(keys))
            << description.name.toStdString() << " and " << owners.value(keys).toStdString() << " share "
            << keys.toString().toStdString();
        owners.insert(keys, description.name);
    }
    EXPECT_EQ(owners.size(), 41);
}

// Each key acts on its own item whatever else is enabled at the time.
TEST(MainMenuBar, EachKeyActsOnItsOneItem)
{
    FrontWindow front;
    QStringList calls;
    // The label pointers are string literals and safe to capture by value; calls is shared by
    // reference so every case's presses land in one list.
    auto record = [&](const char *what) {
        return [&calls, what](int64_t) {
            calls << what;
            return true;
        };
    };
    for (const auto &[name, what] : {std::pair{"FileStopDecodingAudioFile", "stop decoding"},
                                     {"ControlFreeRun", "free run"},
                                     {"ControlAuto", "auto"},
                                     {"EditCopyFrequency", "copy frequency"}})
        commands().add(&front.window, name, record(what));
    commands().add(rv::MenuCommands::kApplication, "EditUpcomingTransmissions", record("upcoming"));

    // K and F each pair Ctrl with Ctrl+Shift, showing that the two reach different items, one of
    // them served only at the application level. itemForKeys must name the same item the press
    // reached.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char *item;
        const char *call;
    } cases[] = {
        {Qt::Key_K, Qt::ControlModifier, "EditUpcomingTransmissions", "upcoming"},
        {Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier, "FileStopDecodingAudioFile", "stop decoding"},
        {Qt::Key_F, Qt::ControlModifier, "ControlFreeRun", "free run"},
        {Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier, "EditCopyFrequency", "copy frequency"},
        {Qt::Key_A, Qt::ControlModifier, "ControlAuto", "auto"},
    };
    for (const auto &c : cases) {
        calls.clear();
        QTest::keyClick(&front.window, c.key, c.modifiers);
        EXPECT_EQ(calls, QStringList{c.call}) << c.call;
        EXPECT_EQ(bar().itemForKeys(QKeySequence(c.modifiers | c.key)), bar().item(c.item)) << c.call;
    }
    commands().remove(rv::MenuCommands::kApplication, "EditUpcomingTransmissions");
    // Select All acts on a focused text field by its own key as well.
    auto *field = new QLineEdit("frequency", &front.window);
    front.window.setCentralWidget(field);
    field->show();
    field->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), field);
    field->deselect();
    calls.clear();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(field->selectedText(), "frequency");
    EXPECT_EQ(calls, QStringList());
}

TEST(MainMenuBar, TextFieldKeepsItsEditingKeys)
{
    FrontWindow front;
    auto *field = new QLineEdit("frequency", &front.window);
    front.window.setCentralWidget(field);
    field->show();
    field->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), field);
    int autoCalls = 0;
    commands().add(&front.window, "ControlAuto", [&](int64_t) { return ++autoCalls, true; });

    // Ctrl+A, ControlAuto's key, stays with the focused line edit as its own select-all, and the
    // control handler is not called.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(field->selectedText(), "frequency");
    EXPECT_EQ(autoCalls, 0);

    // The menu's editing items act on the focused field.
    field->deselect();
    // Editing items act on the focused field through choose() with no handler registered for them;
    // EditClear empties the text.
    EXPECT_TRUE(bar().choose("EditSelectAll"));
    EXPECT_EQ(field->selectedText(), "frequency");
    EXPECT_TRUE(bar().choose("EditClear"));
    EXPECT_EQ(field->text(), "");
}

TEST(MainMenuBar, CheckMarkEndsFlippedExactlyOnce)
{
    FrontWindow front;
    QAction *dated = bar().item("FileDatedSaveDirectory");
    ASSERT_TRUE(dated->isCheckable());
    dated->setChecked(false);
    // The handler flips the mark itself, as the command's own step does.
    commands().add(rv::MenuCommands::kApplication, "FileDatedSaveDirectory", [dated](int64_t) {
        dated->setChecked(!dated->isChecked());
        return true;
    });
    // Qt flips a checkable action's mark on trigger, and the handler flips it again. Yet each
    // trigger must leave the mark flipped exactly once, so the bar cannot let both flips stand.
    dated->trigger(); // as Qt does for a click in the menu
    EXPECT_TRUE(dated->isChecked());
    dated->trigger();
    EXPECT_FALSE(dated->isChecked());

    // A mark that an enabling step sets from a setting follows the setting only.
    int64_t invert = 0;
    QAction *invertItem = bar().item("ControlInvert");
    commands().add(&front.window, "ControlInvert", [&](int64_t) { return invert = 1 - invert, true; });
    commands().setEnablingStep(&front.window, [&] { invertItem->setChecked(invert == 1); });
    QTest::keyClick(&front.window, Qt::Key_I, Qt::ControlModifier);
    bar().runEnablingPass();
    EXPECT_EQ(invert, 1);
    EXPECT_TRUE(invertItem->isChecked());
    commands().remove(rv::MenuCommands::kApplication, "FileDatedSaveDirectory");
}
