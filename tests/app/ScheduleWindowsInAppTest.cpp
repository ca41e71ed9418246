// The schedule windows as the application makes and shows them.
#include "AnsweringDialogs.h"
#include "Controls.h"
#include "WaitFor.h"

#include "app/App.h"
#include "app/MainMenuBar.h"
#include "receive/ReceiveWindow.h"
#include "receivers/KiwiWindow.h"
#include "reception/SoundInputs.h"
#include "reception/TuningTarget.h"
#include "schedule/broadcast/BroadcastScheduleWindow.h"
#include "schedule/views/GraphicalScheduleWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

using rv::BroadcastScheduleWindow;

namespace {

// Returns whether the menu bar accepted the command.
bool chooseUpcomingTransmissions()
{
    return rv::MainMenuBar::instance().choose(QStringLiteral("EditUpcomingTransmissions"));
}

} // namespace

TEST(BroadcastScheduleWindowInTheApplication, EveryWayOfOpeningItShowsTheOneWindow)
{
    AnsweringDialogs dialogs;
    // A reference into the settings array, so every check below reads the flag's current value.
    const bool &wasOpen = App().settings().windows.windowWasOpen[rv::kBroadcastScheduleWindowNumber];
    // Clicking the receive window's schedule button is one way of opening the schedule window.
    control<QPushButton>(App().receiveWindow(), "scheduleButton")->click();
    QPointer<BroadcastScheduleWindow> first = rv::existingWindow<BroadcastScheduleWindow>();
    ASSERT_FALSE(first.isNull());
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(wasOpen);

    // The title marks this instance. If a later open built a new window, the title would not be
    // "kept".
    first->setWindowTitle("kept");
    EXPECT_TRUE(chooseUpcomingTransmissions());
    // Opening by window number is the third way tried, after the button and the menu command.
    App().showSecondaryWindow(rv::kBroadcastScheduleWindowNumber); // as the start-up reopens it
    EXPECT_EQ(rv::existingWindow<BroadcastScheduleWindow>(), first.data());
    EXPECT_EQ(first->windowTitle(), "kept") << "an open window is only brought to the front";

    first->close();
    // Close only posts the deletion; flushing it lets the QPointer go null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()) << "a closed window goes";
    EXPECT_FALSE(wasOpen);
    EXPECT_TRUE(chooseUpcomingTransmissions());
    ASSERT_NE(rv::existingWindow<BroadcastScheduleWindow>(), nullptr) << "the next use makes a new one";
    EXPECT_TRUE(wasOpen);
}

TEST(BroadcastScheduleWindowInTheApplication, TuningReachesTheReceiveWindow)
{
    AnsweringDialogs dialogs;
    // Setting the frequency text on the application's tuning target is expected to fill in the
    // receive window's frequency field.
    App().tuningTarget().setFrequencyText("7878.1");
    EXPECT_EQ(control<QLineEdit>(App().receiveWindow(), "frequencyField")->text(), "7878.1");
    App().settings().links.controlType = rv::kNoControl;
    // With no control type set, no receiver control counts as chosen.
    EXPECT_FALSE(App().tuningTarget().receiverControlChosen());
}

TEST(BroadcastScheduleWindowInTheApplication, KiwiSdrRequestOpensTheKiwiWindowForTheFrequency)
{
    AnsweringDialogs dialogs;
    App().settings().kiwi.kiwiScriptPath = "kiwi"; // too short a command to run
    App().settings().kiwi.kiwiScriptEcho = false;
    emit App().broadcastScheduleWindow().kiwiSdrRequested(4296.1);
    QPointer<rv::KiwiWindow> kiwi = rv::existingWindow<rv::KiwiWindow>();
    ASSERT_FALSE(kiwi.isNull());
    EXPECT_TRUE(kiwi->isVisible());
    // The command line joins the script path, "-f" and the requested frequency.
    EXPECT_EQ(control<QLabel>(*kiwi, "commandLineLabel")->text(), "kiwi -f 4296.1");
    EXPECT_FALSE(kiwi->scriptIsRunning());
    kiwi->close();
    // The accessor made the schedule window, so it is closed again.
    App().broadcastScheduleWindow().close();
}

// The schedule window stays open, the receive window is closed with its
// close button, and the program is started again: the running copy opens a
// new receive window, whose real box says it finds no sound input; once OK
// is clicked the program runs on, and the schedule still tunes the new window.
TEST(BroadcastScheduleWindowInTheApplication, AnotherStartAfterTheReceiveWindowWasClosedOpensItAgain)
{
    QStringList answered; // each box's text, answered with OK as a user does
    QTimer user;
    // Answers every modal message box with OK and records its text. A box blocks in its own event
    // loop, where this timer still fires.
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            answered << box->text();
            box->accept();
        }
    });
    user.start(10);
    control<QPushButton>(App().receiveWindow(), "scheduleButton")->click();
    QPointer<BroadcastScheduleWindow> sked = rv::existingWindow<BroadcastScheduleWindow>();
    ASSERT_FALSE(sked.isNull());
    QPointer<rv::ReceiveWindow> closed = rv::existingWindow<rv::ReceiveWindow>();
    closed->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The receive window must really be destroyed, so the next start has to make a new one.
    ASSERT_TRUE(closed.isNull());

    // Cleared so that only boxes shown after the new start are counted.
    answered.clear();
    ASSERT_TRUE(App().bringToFront());
    QPointer<rv::ReceiveWindow> reopened;
    ASSERT_TRUE(waitFor([&] {
        reopened = rv::existingWindow<rv::ReceiveWindow>();
        return reopened && answered.contains(rv::SoundInputs::noInputDevicesText());
    })) << answered.join('|').toStdString();
    EXPECT_TRUE(reopened->isVisible());
    ASSERT_FALSE(sked.isNull());
    // The tuning target must now reach the new receive window, not the one that was closed.
    App().tuningTarget().setFrequencyText("7878.1");
    EXPECT_EQ(control<QLineEdit>(*reopened, "frequencyField")->text(), "7878.1");
    sked->close();
}

TEST(GraphicalScheduleInTheApplication, TheMenuCommandShowsTheOneWindow)
{
    // The menu command is expected to make and show the window on first use.
    ASSERT_TRUE(rv::MainMenuBar::instance().choose("EditGraphicalScheduleWindow"));
    QPointer<rv::GraphicalScheduleWindow> first = rv::existingWindow<rv::GraphicalScheduleWindow>();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    // Choosing the command again must bring back the same window rather than make a second one.
    ASSERT_TRUE(rv::MainMenuBar::instance().choose("EditGraphicalScheduleWindow"));
    EXPECT_EQ(rv::existingWindow<rv::GraphicalScheduleWindow>(), first.data());
    // The flag at index 3 is set while the window is open and cleared when it closes.
    EXPECT_TRUE(App().settings().windows.windowWasOpen[3]);
    first->close();
    EXPECT_FALSE(App().settings().windows.windowWasOpen[3]);
}
