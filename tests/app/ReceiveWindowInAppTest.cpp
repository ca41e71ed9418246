// The receive window inside the application: made by its accessor, its
// commands in the shared menu bar and their keys.
#include "Controls.h"
#include "base/Guarded.h"
#include "receive/ReceiveWindow.h"

#include "AnsweringDialogs.h"
#include "FrontReceiveWindow.h"
#include "QuietDialogs.h"
#include "RecordingEngine.h"
#include "TestServices.h"
#include "WaitFor.h"
#include "WavFixtures.h"
#include "WindowCommands.h"
#include "app/App.h"
#include "app/MainMenuBar.h"
#include "base/ControlEvents.h"
#include "base/SingleWindow.h"
#include "reception/SoundInputs.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using rv::MainMenuBar;

namespace {

// The single menu bar that every receive window shares; choosing an item here reaches the window
// in front.
MainMenuBar &bar()
{
    return MainMenuBar::instance();
}

// The action that a window's own menu bar shows for the item of that name.
QAction *shownItem(rv::ReceiveWindow &window, const QString &name)
{
    // Searches two levels: each top-level action's menu, then that menu's actions, matched by
    // object name. Returns null when no item has that name.
    for (QAction *menuAction : window.menuBar()->actions())
        for (QAction *action : menuAction->menu()->actions())
            if (action->objectName() == name)
                return action;
    return nullptr;
}

// Makes a window, shows it and waits until it is active, so that key presses and menu commands go
// to it. EXPECT is used because gtest's ASSERT needs a function returning void.
std::unique_ptr<rv::ReceiveWindow> frontWindow(TestServices &services)
{
    auto window = std::make_unique<rv::ReceiveWindow>(rv::WindowCreation{}, services.receiveWindow());
    window->show();
    QApplication::setActiveWindow(window.get());
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    return window;
}

// Records every handler that runs while it lives.
struct HandlerLog {
    // Declared before the observer, so the list exists before the lambda installed below can
    // append to it.
    QStringList ran;
    // Installs the recorder as soon as the log is built and keeps the observer it replaced.
    rv::HandlerObserver previous =
        rv::setHandlerObserver([this](const char *name) { ran << QString::fromLatin1(name); });
    // Puts the earlier observer back, so logs can nest and nothing records after this one is gone.
    ~HandlerLog() { rv::setHandlerObserver(previous); }
};

// The count of these commands is asserted in the loop test, so adding one here means updating that
// check too.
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

// Two separate windows are expected to show one menu state. A change made through one window's
// item must appear in the other's.
TEST(ReceiveWindowMenu, EveryWindowShowsTheOneSharedMenuState)
{
    TestServices services;
    auto first = std::make_unique<rv::ReceiveWindow>(rv::WindowCreation{}, services.receiveWindow());
    auto second = std::make_unique<rv::ReceiveWindow>(rv::WindowCreation{}, services.receiveWindow());
    QAction *inFirst = shownItem(*first, "EditHideControls");
    QAction *inSecond = shownItem(*second, "EditHideControls");
    ASSERT_NE(inFirst, nullptr);
    ASSERT_NE(inSecond, nullptr);

    inFirst->setText("Show Controls");
    EXPECT_EQ(inSecond->text(), "Show Controls");
    // The text is set back because the state is shared and later tests read it.
    inFirst->setText("Hide Controls");

    shownItem(*second, "ControlAuto")->setChecked(true);
    EXPECT_TRUE(shownItem(*first, "ControlAuto")->isChecked());
    shownItem(*second, "ControlAuto")->setChecked(false);

    shownItem(*first, "EditViewNextSavedImage")->setEnabled(false);
    EXPECT_FALSE(shownItem(*second, "EditViewNextSavedImage")->isEnabled());
}

TEST(ReceiveWindowMenu, EachOfTheWindowsCommandsRunsItsHandler)
{
    RecordingEngine engine;
    FixtureFolder folder; // one saved image to page through, one recording to decode
    // A JPEG named like a timestamp in the save folder gives the saved-image view one image to
    // page through.
    ASSERT_TRUE(QImage(30, 20, QImage::Format_RGB32).save(folder.dir.filePath("20260101-1200.jpg")));
    TestServices services;
    services.settings.saving.saveDirectory = folder.dir.path();
    auto window = frontWindow(services);
    control<QTimer>(*window, "statusTimer")->stop(); // a recording stays under way
    AnsweringDialogs dialogs;                        // commands that ask for a file or folder are answered at once
    HandlerLog log;
    // The enabling step offers Next and Previous only while saved images are shown.
    const auto viewSavedImages = [&](bool view) {
        // Runs the enabling pass before reading the check state, then toggles the view only when
        // it differs from what is wanted.
        bar().runEnablingPass();
        if (shownItem(*window, "EditViewSavedImages")->isChecked() != view)
            bar().choose("EditViewSavedImages");
    };
    ASSERT_EQ(std::size(kWindowCommands), 31u);
    for (const char *item : kWindowCommands) {
        const QString name = QString::fromLatin1(item);
        if (name == "FileStopDecodingAudioFile")
            continue; // below, while a recording is decoded
        // The view is on only for Next and Previous, which are enabled only while saved images are
        // shown; for every other command it is off.
        viewSavedImages(name.startsWith("EditViewNext") || name.startsWith("EditViewPrevious"));
        // Cleared so that only the handlers run by this command are compared.
        log.ran.clear();
        bar().choose(name);
        // A command that pushes a button runs the button's handler after its own.
        EXPECT_EQ(log.ran.mid(0, 2), (QStringList{"enableMenuItems", QString::fromLatin1(item)})) << item;
    }

    // The enabling step offers Stop Decoding only while a file is being decoded.
    viewSavedImages(false);
    engine.setValue("progress", 500);
    // The open dialog answers the decode command with a short WAV file of silence written to the
    // fixture folder.
    dialogs.openAnswers << folder.write("fax.wav", wavBytes(1, 8000, 16, QByteArray(2000, '\0')));
    ASSERT_TRUE(bar().choose("FileDecodeAudioFile"));
    // Waits up to 20000 ms for the window to stop reading the file; Stop Decoding is chosen only
    // after that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->readingAudioFile(); }, 20000));
    log.ran.clear();
    bar().choose("FileStopDecodingAudioFile");
    EXPECT_EQ(log.ran.mid(0, 2), (QStringList{"enableMenuItems", "FileStopDecodingAudioFile"}));
}

TEST(ReceiveWindowMenu, BuildingTheWindowRunsNoMenuHandler)
{
    // The log is built before the window, so any handler that runs while the window is built would
    // be recorded.
    HandlerLog log;
    TestServices services;
    auto window = std::make_unique<rv::ReceiveWindow>(rv::WindowCreation{}, services.receiveWindow());
    EXPECT_TRUE(log.ran.isEmpty()) << log.ran.join(", ").toStdString();
}

// The receive window in front: the menu bar's keys reach its commands.
class ReceiveWindowShortcuts : public FrontReceiveWindowTest { };

TEST_F(ReceiveWindowShortcuts, SlantAndShiftStepsComeFromTheirKeys)
{
    // Ctrl+Period is expected to lower the slant factor by one step of 0.000002 below 1.0.
    QTest::keyClick(window.get(), Qt::Key_Period, Qt::ControlModifier);
    EXPECT_EQ(services.settings.receive.slantFactor, 1.0 - 0.000002);
    QTest::keyClick(window.get(), Qt::Key_BracketLeft, Qt::ControlModifier | Qt::AltModifier);
    // Ctrl+Alt+Left bracket is expected to leave the offset label at -100.
    EXPECT_EQ(control<QLabel>(*window, "offsetLabel")->text(), "-100");
    // Two key presses, two settings sent.
    EXPECT_EQ(settingsSent().size(), 2);
}

TEST_F(ReceiveWindowShortcuts, SwitchesComeFromTheirKeys)
{
    struct Case {
        const char *name;
        Qt::Key key;
        // A function returning a reference into Settings lets one loop check a different field for
        // each case. Captureless lambdas convert to this pointer type.
        bool &(*flag)(rv::Settings &);
        const char *box;
    };
    const Case cases[] = {
        {"Auto", Qt::Key_A, [](rv::Settings &s) -> bool & { return s.receive.autoMode; }, "autoModeBox"},
        {"Auto Save", Qt::Key_E, [](rv::Settings &s) -> bool & { return s.receive.autoSave; }, "autoSaveBox"},
        {"Invert", Qt::Key_I, [](rv::Settings &s) -> bool & { return s.receive.invertFax; }, "invertBox"},
        {"Free Run", Qt::Key_F, [](rv::Settings &s) -> bool & { return s.receive.freeRun; }, "freeRunBox"},
    };
    for (const Case &c : cases) {
        // Each Ctrl+key must turn on its setting and tick the matching check box.
        QTest::keyClick(window.get(), c.key, Qt::ControlModifier);
        EXPECT_TRUE(c.flag(services.settings)) << c.name;
        EXPECT_TRUE(control<QCheckBox>(*window, c.box)->isChecked()) << c.name;
    }
    // The last SetFaxSettings call sent to the engine, once all four switches have been pressed.
    EXPECT_EQ(engine.callsNamed("SetFaxSettings").last(), "SetFaxSettings(0, 0, 1, 1, 1, 1.01519)");
}

TEST_F(ReceiveWindowShortcuts, DisabledCommandsIgnoreTheirKeys)
{
    HandlerLog log;
    const auto ranCommand = [&](const char *handler) { return log.ran.contains(QLatin1String(handler)); };

    // With no saved images shown and no file being decoded, Next, Previous and Stop Decoding are
    // disabled, so these keys must run none of their handlers.
    QTest::keyClick(window.get(), Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(window.get(), Qt::Key_M, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(ranCommand("EditViewNextSavedImage"));
    EXPECT_FALSE(ranCommand("EditViewPreviousSavedImage"));
    QTest::keyClick(window.get(), Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(ranCommand("FileStopDecodingAudioFile"));

    // The pass run for the key press itself sees the new state.
    QTemporaryDir images;
    ASSERT_TRUE(QImage(30, 20, QImage::Format_RGB32).save(images.filePath("20260101-120000.jpg")));
    services.settings.saving.saveDirectory = images.path();
    // Showing saved images that include the one just saved enables Next and Previous.
    ASSERT_TRUE(chooseCommand(*window, "EditViewSavedImages"));
    control<QTimer>(*window, "statusTimer")->stop(); // the recording stays under way
    engine.setValue("progress", 500);
    FixtureFolder recordings;
    AnsweringDialogs answers;
    answers.openAnswers << recordings.write("fax.wav", wavBytes(1, 8000, 16, QByteArray(2000, '\0')));
    ASSERT_TRUE(chooseCommand(*window, "FileDecodeAudioFile"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->readingAudioFile(); }, 20000));
    // The file dialog took the activation away, so the window is made active again before more
    // keys are sent.
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    control<QPushButton>(*window, "clearButton")->setFocus();
    // Cleared so that only handlers run by the key presses below are counted.
    log.ran.clear();
    QTest::keyClick(window.get(), Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(window.get(), Qt::Key_M, Qt::ControlModifier | Qt::AltModifier);
    // Ctrl+O is pressed while a file is decoded; the check below expects the Decode command to be
    // refused.
    QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(window.get(), Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier); // stops the decoding: last
    EXPECT_TRUE(ranCommand("EditViewNextSavedImage"));
    EXPECT_TRUE(ranCommand("EditViewPreviousSavedImage"));
    EXPECT_TRUE(ranCommand("FileStopDecodingAudioFile"));
    EXPECT_FALSE(ranCommand("FileDecodeAudioFile")) << "no file is opened while one is being decoded";
}

TEST(ReceiveWindowAccessor, MakesOneWindowAndOpensItBeforeReturning)
{
    QuietDialogs dialogs;
    // Two calls to the accessor must return the same window.
    rv::ReceiveWindow &first = App().receiveWindow();
    EXPECT_EQ(&first, &App().receiveWindow());
    EXPECT_TRUE(control<QLabel>(first, "debugInfoLabel")->text().isEmpty()) << "the open step ran";

    // The QPointer becomes null once the window is destroyed. Close only posts the deletion, so
    // deferred deletes are flushed before the check.
    QPointer<rv::ReceiveWindow> closed(&first);
    first.close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull());
    // After the first window is gone, the accessor makes a new one and opens it as well.
    rv::ReceiveWindow &second = App().receiveWindow();
    EXPECT_TRUE(control<QLabel>(second, "debugInfoLabel")->text().isEmpty());
    // Deleted here so the window does not outlive the test.
    delete &second;
}

// Another start of the program brings the receive window forward: out of the
// taskbar, in front of the other windows, and opened again when it was closed;
// a dialog that waits for an answer comes forward in its place.
TEST(ReceiveWindowAccessor, AnotherStartBringsTheReceiveWindowForward)
{
    QuietDialogs dialogs;
    QMainWindow other;
    other.show();
    // Makes another window active first, so the test can see activation move when the application
    // is asked to come forward.
    auto bringForwardFrom = [&](const char *state) {
        other.activateWindow();
        ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == &other; })) << state;
        EXPECT_TRUE(App().bringToFront()) << state;
    };

    rv::ReceiveWindow &window = App().receiveWindow();
    window.showMinimized();
    bringForwardFrom("minimised");
    EXPECT_TRUE(waitFor([&] { return QApplication::activeWindow() == &window; }));
    // A minimised window is expected to be restored as well as activated.
    EXPECT_FALSE(window.isMinimized());

    QMessageBox box(QMessageBox::Information, "Question", "Waiting for an answer");
    // An application-modal box takes the activation in place of the receive window.
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    bringForwardFrom("behind a dialog");
    EXPECT_TRUE(waitFor([&] { return QApplication::activeWindow() == &box; }));
    box.close();

    QPointer<rv::ReceiveWindow> closed(&window);
    window.close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(closed.isNull());
    // The other start is answered before the window opens again, and the
    // box that its opening shows comes after the window, from the event loop.
    dialogs.messages.clear();
    bringForwardFrom("closed");
    EXPECT_EQ(rv::existingWindow<rv::ReceiveWindow>(), nullptr) << "the window opened inside the answer";
    EXPECT_EQ(dialogs.messages, QStringList()) << "a box was shown inside the answer";
    QPointer<rv::ReceiveWindow> reopened;
    // Polls until a new receive window exists and is visible. It is opened from the event loop
    // after the answer has been given.
    ASSERT_TRUE(waitFor([&] {
        reopened = rv::existingWindow<rv::ReceiveWindow>();
        return reopened && reopened->isVisible();
    }));
    EXPECT_TRUE(waitFor([&] { return dialogs.messages.contains(rv::SoundInputs::noInputDevicesText()); }));
    EXPECT_TRUE(waitFor([&] { return QApplication::activeWindow() == reopened; }));
    // The reopened window is deleted so that later tests start without it.
    delete reopened;
}
