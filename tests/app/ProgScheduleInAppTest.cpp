// The programmable schedule window as the application makes it: its New and
// Open commands, one window at a time, entries handed over from the schedule
// window, and a due entry reaching the receive window.
#include "AnsweringDialogs.h"
#include "Controls.h"
#include "ScheduleTestFiles.h"

#include "app/App.h"
#include "app/MainMenuBar.h"
#include "receive/ReceiveWindow.h"
#include "schedule/broadcast/BroadcastScheduleWindow.h"
#include "schedule/views/ProgrammableScheduleWindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

namespace {

using rv::ProgrammableScheduleWindow;

// The one shared menu bar; every command in these tests is chosen through it by its item name.
rv::MainMenuBar &bar()
{
    return rv::MainMenuBar::instance();
}

// Whether the File menu offers the New and Open commands (after an enabling pass).
bool newAndOpenOffered()
{
    // The enabling pass runs first, so the items' visibility shows whether a programmable schedule
    // window exists now and not what an earlier step left.
    bar().runEnablingPass();
    const bool offerNew = bar().item("FileNewProgrammableScheduleWindow")->isVisible();
    // New and Open must be shown or hidden together. A mismatch fails the test, and the caller
    // gets the New item's state.
    EXPECT_EQ(bar().item("FileOpenProgrammableScheduleWindow")->isVisible(), offerNew);
    return offerNew;
}

class ProgScheduleInTheApplication : public ::testing::Test {
protected:
    void TearDown() override
    {
        // A window left open would hide New and Open from the next test, so any window still open
        // is closed here.
        if (App().programmableScheduleWindow())
            App().programmableScheduleWindow()->close();
        // Closed windows are deleted later. Flushing the deferred deletes here destroys them
        // before the next test begins.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Puts back the real clock, which the due-entry test replaces with a fixed time.
        App().setUtcClock(rv::systemUtcClock());
    }

    // With no open answers queued, the Open dialog comes back cancelled, as the first step of the
    // Open test relies on.
    AnsweringDialogs dialogs;
    QTemporaryDir folder;
};

TEST_F(ProgScheduleInTheApplication, OneWindowAtATimeTakingEntriesFromTheSchedule)
{
    EXPECT_TRUE(newAndOpenOffered());
    ASSERT_TRUE(bar().choose("FileNewProgrammableScheduleWindow"));
    QPointer<ProgrammableScheduleWindow> window = App().programmableScheduleWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->entries().rowCount(), 0);
    EXPECT_FALSE(newAndOpenOffered()) << "no second window while one is open";
    // While the item is disabled, choosing New returns false and makes no window.
    EXPECT_FALSE(bar().choose("FileNewProgrammableScheduleWindow"));

    const rv::ProgrammableEntry offered{"NMF", "6338.6", "0230", "Boston", "USA", "1.0002"};
    // Emitting the signal directly hands the entry over as the schedule window would. The accessor
    // makes that window, so the test closes it again afterwards.
    emit App().broadcastScheduleWindow().programmableEntryOffered(offered);
    ASSERT_EQ(window->entries().rowCount(), 1);
    EXPECT_EQ(window->entries().entries()[0], offered);
    App().broadcastScheduleWindow().close();

    window->close();
    EXPECT_EQ(App().programmableScheduleWindow(), nullptr) << "the close step forgets the window";
    // Closing also clears the window's was-open flag in the shared settings.
    EXPECT_FALSE(App().settings().windows.windowWasOpen[rv::kProgrammableScheduleWindowNumber]);
    EXPECT_TRUE(newAndOpenOffered());
    emit App().broadcastScheduleWindow().programmableEntryOffered(offered); // nothing to add it to
    App().broadcastScheduleWindow().close();
}

TEST_F(ProgScheduleInTheApplication, OpenAsksForAFileAndLoadsItIntoANewWindow)
{
    ASSERT_TRUE(bar().choose("FileOpenProgrammableScheduleWindow")); // cancelled
    EXPECT_EQ(App().programmableScheduleWindow(), nullptr) << "a cancelled dialog makes no window";

    const QString path = folder.filePath("prog.txt");
    // Two tab-separated rows of six fields, the first with an empty last field; both are expected
    // to load as rows.
    put(path, "AAA\t8080\t935\tX\tY\t\nBBB\t4000\t940\tZ\tW\t1.0\n");
    dialogs.openAnswers = {path};
    ASSERT_TRUE(bar().choose("FileOpenProgrammableScheduleWindow"));
    ProgrammableScheduleWindow *window = App().programmableScheduleWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->entries().rowCount(), 2);
    EXPECT_EQ(window->boundFile(), path);
}

// The trigger tunes through the application's receive side: the due entry's
// frequency text lands in the receive window's frequency field.
TEST_F(ProgScheduleInTheApplication, ADueEntryReachesTheReceiveWindow)
{
    App().settings().schedule.autoTune = true;
    App().settings().schedule.tuningCommand.clear();
    // No receiver control and no tuning command, so tuning can only fill in the receive window's
    // frequency field.
    App().settings().links.controlType = rv::kNoControl;
    // The clock reads 09:35:01 UTC, one second past the entry's "935" start, so the entry is due
    // when the trigger runs.
    App().setUtcClock([] { return QDateTime(QDate(2024, 5, 1), QTime(9, 35, 1), Qt::UTC); });
    ASSERT_TRUE(bar().choose("FileNewProgrammableScheduleWindow"));
    ProgrammableScheduleWindow *window = App().programmableScheduleWindow();
    window->addRow({"AAA", "8080.5", "935", "Alpha", "Land", ""});
    // Invoking the timer's timeout directly runs the trigger check now, without waiting for the
    // timer's interval.
    QMetaObject::invokeMethod(control<QTimer>(*window, "triggerTimer"), "timeout");
    EXPECT_EQ(control<QLineEdit>(App().receiveWindow(), "frequencyField")->text(), "8080.5");
    // The title shows the due time padded to four digits: "935" becomes "0935".
    EXPECT_EQ(window->windowTitle(), "Programmable Schedule 0935 UTC");
    // autoTune lives in the shared settings and TearDown does not restore it, so it is switched
    // off here.
    App().settings().schedule.autoTune = false;
}

} // namespace
