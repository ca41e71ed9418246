// The schedule windows as the application makes and shows them.
#include "AnsweringDialogs.h"
#include "Controls.h"

#include "app/App.h"
#include "app/MainMenuBar.h"
#include "receive/Window1.h"
#include "receivers/KiwiWindow.h"
#include "reception/TuningTarget.h"
#include "schedule/broadcast/SkedWindow.h"
#include "schedule/views/WindowGraphicalSked.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

using rv::SkedWindow;

namespace {

bool chooseUpcomingTransmissions()
{
    return rv::MainMenuBar::instance().choose(QStringLiteral("EditUpcomingTransmissions"));
}

} // namespace

TEST(SkedWindowInTheApplication, EveryWayOfOpeningItShowsTheOneWindow)
{
    AnsweringDialogs dialogs;
    const bool &wasOpen = App().settings().windows.windowWasOpen[rv::kSkedWindowNumber];
    control<QPushButton>(App().receiveWindow(), "PushButtonSked")->click();
    QPointer<SkedWindow> first = rv::existingWindow<SkedWindow>();
    ASSERT_FALSE(first.isNull());
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(wasOpen);

    first->setWindowTitle("kept");
    EXPECT_TRUE(chooseUpcomingTransmissions());
    App().ShowSecondaryWindow(rv::kSkedWindowNumber); // as the start-up reopens it
    EXPECT_EQ(rv::existingWindow<SkedWindow>(), first.data());
    EXPECT_EQ(first->windowTitle(), "kept") << "an open window is only brought to the front";

    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()) << "a closed window goes";
    EXPECT_FALSE(wasOpen);
    EXPECT_TRUE(chooseUpcomingTransmissions());
    ASSERT_NE(rv::existingWindow<SkedWindow>(), nullptr) << "the next use makes a new one";
    EXPECT_TRUE(wasOpen);
}

TEST(SkedWindowInTheApplication, TuningReachesTheReceiveWindow)
{
    AnsweringDialogs dialogs;
    App().tuningTarget().setFrequencyText("7878.1");
    EXPECT_EQ(control<QLineEdit>(App().receiveWindow(), "TextFieldFrequency")->text(), "7878.1");
    App().settings().links.controlType = rv::kNoControl;
    EXPECT_FALSE(App().tuningTarget().receiverControlChosen());
}

TEST(SkedWindowInTheApplication, KiwiSdrRequestOpensTheKiwiWindowForTheFrequency)
{
    AnsweringDialogs dialogs;
    App().settings().kiwi.kiwiScriptPath = "kiwi"; // too short a command to run
    App().settings().kiwi.kiwiScriptEcho = false;
    emit App().skedWindow().kiwiSdrRequested(4296.1);
    QPointer<rv::KiwiWindow> kiwi = rv::existingWindow<rv::KiwiWindow>();
    ASSERT_FALSE(kiwi.isNull());
    EXPECT_TRUE(kiwi->isVisible());
    EXPECT_EQ(control<QLabel>(*kiwi, "Label3")->text(), "kiwi -f 4296.1");
    EXPECT_FALSE(kiwi->scriptIsRunning());
    kiwi->close();
    App().skedWindow().close();
}

TEST(GraphicalScheduleInTheApplication, TheMenuCommandShowsTheOneWindow)
{
    ASSERT_TRUE(rv::MainMenuBar::instance().choose("EditGraphicalScheduleWindow"));
    QPointer<rv::WindowGraphicalSked> first = rv::existingWindow<rv::WindowGraphicalSked>();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    ASSERT_TRUE(rv::MainMenuBar::instance().choose("EditGraphicalScheduleWindow"));
    EXPECT_EQ(rv::existingWindow<rv::WindowGraphicalSked>(), first.data());
    EXPECT_TRUE(App().settings().windows.windowWasOpen[3]);
    first->close();
    EXPECT_FALSE(App().settings().windows.windowWasOpen[3]);
}
