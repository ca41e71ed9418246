/*
 * Checks that receive windows share one menu state, that each window command chosen through the
 * shared MainMenuBar runs the enabling handler and then its own, and that building a window runs
 * no handler. HandlerLog swaps in its own process-wide handler observer for as long as it lives
 * and restores the previous one when it goes, so the names of the handlers that ran can be read in
 * order. frontWindow shows and activates a window before commands are chosen through the bar.
 */
#include "base/Guarded.h"
#include "receive/Window1.h"

#include "QuietDialogs.h"
#include "TestServices.h"
#include "app/MainMenuBar.h"
#include "base/ControlEvents.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

using rv::MainMenuBar;

namespace {

MainMenuBar &bar()
{
    return MainMenuBar::instance();
}

// The action that a window's own menu bar shows for the item of that name.
QAction *shownItem(rv::Window1 &window, const QString &name)
{
    // Searches one level deep, in the items of each top-level menu only.
    for (QAction *menuAction : window.menuBar()->actions())
        for (QAction *action : menuAction->menu()->actions())
            if (action->objectName() == name)
                return action;
    return nullptr;
}

std::unique_ptr<rv::Window1> frontWindow(TestServices &services)
{
    auto window = std::make_unique<rv::Window1>(rv::WindowCreation{}, services.receiveWindow());
    window->show();
    QApplication::setActiveWindow(window.get());
    // The EXPECT lets the test go on, with a failure reported, if the window never becomes active.
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    return window;
}

// Records every handler that runs while it lives.
struct HandlerLog {
    QStringList ran;
    // The observer is set while the member is initialised, and the old one is kept, so logs that
    // nest restore observers in reverse order.
    rv::HandlerObserver previous =
        rv::setHandlerObserver([this](const char *name) { ran << QString::fromLatin1(name); });
    ~HandlerLog() { rv::setHandlerObserver(previous); }
};

// The test asserts the count, 31, so this list and that number must change together.
const char *const kWindowCommands[] = {
    "EditCopyImage",
    "FileSetImageSaveDirectory",
    "FileDecodeAudioFile",
    "ControlShiftLeft",
    "ControlShiftLeftMore",
    "ControlShiftLeftMost",
    "ControlShiftRight",
    "ControlShiftRightMore",
    "ControlShiftRightMost",
    "ControlSlantLeft",
    "ControlSlantLeftMost",
    "ControlSlantLeftMore",
    "ControlSlantRight",
    "ControlSlantRightMore",
    "ControlSlantRightMost",
    "ControlZoomIn",
    "ControlZoomOut",
    "FileSaveTimestampedImage",
    "ControlStart",
    "ControlStop",
    "ControlClear",
    "ControlAuto",
    "ControlAutoSave",
    "ControlFreeRun",
    "ControlInvert",
    "EditHideControls",
    "FileStopDecodingAudioFile",
    "EditZoomReset",
    "EditViewSavedImages",
    "EditViewNextSavedImage",
    "EditViewPreviousSavedImage",
};

} // namespace

TEST(Window1Menu, EveryWindowShowsTheOneSharedMenuState)
{
    TestServices services;
    auto first = std::make_unique<rv::Window1>(rv::WindowCreation{}, services.receiveWindow());
    auto second = std::make_unique<rv::Window1>(rv::WindowCreation{}, services.receiveWindow());
    QAction *inFirst = shownItem(*first, "EditHideControls");
    QAction *inSecond = shownItem(*second, "EditHideControls");
    ASSERT_NE(inFirst, nullptr);
    ASSERT_NE(inSecond, nullptr);

    // Text, checked state and enabled state set through one window's item show in the other's; the
    // first two are set back afterwards.
    inFirst->setText("Show Controls");
    EXPECT_EQ(inSecond->text(), "Show Controls");
    inFirst->setText("Hide Controls");

    shownItem(*second, "ControlAuto")->setChecked(true);
    EXPECT_TRUE(shownItem(*first, "ControlAuto")->isChecked());
    shownItem(*second, "ControlAuto")->setChecked(false);

    shownItem(*first, "EditViewNextSavedImage")->setEnabled(false);
    EXPECT_FALSE(shownItem(*second, "EditViewNextSavedImage")->isEnabled());
}

TEST(Window1Menu, EachOfTheWindowsCommandsRunsItsHandler)
{
    TestServices services;
    auto window = frontWindow(services);
    QuietDialogs dialogs; // commands that ask for a file or folder are answered at once
    HandlerLog log;
    ASSERT_EQ(std::size(kWindowCommands), 31u);
    for (const char *item : kWindowCommands) {
        // The enabling step offers Stop Decoding only while a file is being
        // decoded, and Next and Previous only while saved images are shown.
        const QString name = QString::fromLatin1(item);
        window->audioFile().active = name == "FileStopDecodingAudioFile";
        window->savedImages().show({});
        // Next and Previous get one saved image, a path that need not exist.
        if (name.startsWith("EditViewNext") || name.startsWith("EditViewPrevious"))
            window->savedImages().show({QFileInfo(QStringLiteral("/nonexistent/20260101-1200.jpg"))});
        log.ran.clear();
        // Chosen through the shared bar, not through the window's own menu.
        bar().choose(name);
        // A command that pushes a button runs the button's handler after its own.
        EXPECT_EQ(log.ran.mid(0, 2), (QStringList{"Event_EnableMenuItems", QStringLiteral("_%1_Action").arg(item)}))
            << item;
    }
    // The enabling state is reset before the window goes.
    window->audioFile().active = false;
    window->savedImages().show({});
}

TEST(Window1Menu, BuildingTheWindowRunsNoMenuHandler)
{
    // The log is made before the services and the window, so any handler run during construction
    // is recorded.
    HandlerLog log;
    TestServices services;
    auto window = std::make_unique<rv::Window1>(rv::WindowCreation{}, services.receiveWindow());
    EXPECT_TRUE(log.ran.isEmpty()) << log.ran.join(", ").toStdString();
}
