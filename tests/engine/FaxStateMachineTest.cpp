#include <gtest/gtest.h>

#include "FaxStateMachine.h"

using dvd::FaxStateMachine;
using dvd::FaxStatus;

TEST(FaxStateMachine, AutomaticModeFollowsStartAndStopSignals)
{
    FaxStateMachine machine;
    machine.setModes(true, false);
    dvd::FaxTransition start = machine.onStartSignal();
    EXPECT_TRUE(start.beginPicture && start.byStartSignal && !start.latchFinished);
    EXPECT_EQ(machine.status(), FaxStatus::Receiving);

    dvd::FaxTransition stop = machine.onStopSignal();
    EXPECT_TRUE(stop.latchFinished && !stop.beginPicture);
    EXPECT_EQ(machine.status(), FaxStatus::StopTone);
    EXPECT_FALSE(machine.onStopSignal().latchFinished) << "a second stop finishes nothing";
}

TEST(FaxStateMachine, StartWhileReceivingFinishesFirstThenBegins)
{
    FaxStateMachine machine;
    machine.setModes(true, false);
    machine.onStartSignal();
    dvd::FaxTransition first = machine.onStartSignal();
    EXPECT_TRUE(first.latchFinished && !first.beginPicture);
    dvd::FaxTransition second = machine.onStartSignal();
    EXPECT_TRUE(second.beginPicture && second.byStartSignal);
}

// A start signal reported ended early (a fade broke it off) ends again: the
// picture it began begins again there, its start already reported. Any other
// picture takes it as a start signal.
TEST(FaxStateMachine, AStartSignalThatWentOnBeginsItsPictureAgain)
{
    FaxStateMachine machine;
    machine.setModes(true, false);
    machine.onStartSignal();
    dvd::FaxTransition again = machine.onStartSignalWentOn();
    EXPECT_TRUE(again.beginPicture && again.sameStart && again.byStartSignal && !again.latchFinished);
    EXPECT_TRUE(machine.receiving());
    machine.onStopSignal();
    dvd::FaxTransition afterStop = machine.onStartSignalWentOn();
    EXPECT_TRUE(afterStop.beginPicture && afterStop.byStartSignal && !afterStop.sameStart) << "a new fax";

    FaxStateMachine freeRun;
    freeRun.setModes(true, true);
    freeRun.resume();
    dvd::FaxTransition ends = freeRun.onStartSignalWentOn();
    EXPECT_TRUE(ends.latchFinished && !ends.beginPicture) << "free run between faxes finishes first";

    FaxStateMachine manual;
    manual.onStartCommand();
    dvd::FaxTransition ignored = manual.onStartSignalWentOn();
    EXPECT_FALSE(ignored.beginPicture || ignored.latchFinished) << "manual mode";
}

TEST(FaxStateMachine, ManualModeIgnoresSignalsAndObeysCommands)
{
    FaxStateMachine machine;
    machine.setModes(false, false);
    EXPECT_FALSE(machine.onStartSignal().beginPicture);
    dvd::FaxTransition start = machine.onStartCommand();
    EXPECT_TRUE(start.beginPicture && !start.byStartSignal);
    EXPECT_FALSE(machine.onStopSignal().latchFinished);
    EXPECT_TRUE(machine.receiving());
    dvd::FaxTransition stop = machine.onStopCommand();
    EXPECT_FALSE(stop.latchFinished);
    EXPECT_EQ(machine.status(), FaxStatus::Stopped);
}

// A full picture is finished in every mode. Automatic mode then waits for the
// next start signal; after Start, in free run (with automatic mode too) and in
// satellite reception (sent as not automatic) reception goes on into the next
// picture when the decoder resumes. Clear takes the full picture up again.
TEST(FaxStateMachine, AFullPictureIsFinishedInEveryModeAndOnlyAutomaticModeWaitsAfterIt)
{
    struct Case {
        const char *mode;
        bool autoMode;
        bool freeRun;
        bool goesOn;
    };
    for (const Case &c : {Case{"automatic", true, false, false}, Case{"after Start", false, false, true},
                          Case{"free run", false, true, true}, Case{"automatic free run", true, true, true}}) {
        FaxStateMachine machine;
        machine.setModes(c.autoMode, c.freeRun);
        machine.onStartCommand();
        const dvd::FaxTransition full = machine.onPictureFull();
        EXPECT_TRUE(full.latchFinished && !full.beginPicture) << c.mode;
        EXPECT_EQ(machine.status(), FaxStatus::Full) << c.mode;
        EXPECT_FALSE(machine.onPictureFull().latchFinished) << c.mode << ": finished twice";
        const dvd::FaxTransition next = machine.resume();
        EXPECT_EQ(next.beginPicture, c.goesOn) << c.mode;
        EXPECT_EQ(next.followsFull, c.goesOn) << c.mode << ": the next picture goes on from the full one";
        EXPECT_FALSE(next.byStartSignal || next.latchFinished) << c.mode;
        EXPECT_EQ(machine.receiving(), c.goesOn) << c.mode;
        EXPECT_FALSE(machine.resume().beginPicture) << c.mode << ": the next picture begins once";
        if (!c.goesOn) {
            machine.onClear();
            EXPECT_TRUE(machine.receiving()) << c.mode;
        }
    }
    FaxStateMachine stopped;
    stopped.setModes(false, false);
    stopped.onStartCommand();
    stopped.onPictureFull();
    stopped.onStopCommand();
    EXPECT_FALSE(stopped.resume().beginPicture) << "Stop ends reception after a full picture";
}

// In automatic mode, what free run paints between faxes is told apart from
// the faxes and from what Start begins.
TEST(FaxStateMachine, FreeRunBetweenFaxesIsToldApart)
{
    FaxStateMachine machine;
    machine.setModes(true, true);
    machine.resume();
    EXPECT_TRUE(machine.freeRunBetweenFaxes());
    machine.onStartSignal();
    EXPECT_TRUE(machine.freeRunBetweenFaxes()) << "the stretch the start signal ended";
    machine.onStartSignal();
    EXPECT_FALSE(machine.freeRunBetweenFaxes()) << "the fax";
    machine.onPictureFull();
    machine.resume();
    EXPECT_TRUE(machine.freeRunBetweenFaxes()) << "free run after a full fax";
    machine.onStartCommand();
    EXPECT_FALSE(machine.freeRunBetweenFaxes()) << "Start pressed";
    machine.onStopSignal();
    machine.resume();
    machine.setModes(false, true);
    EXPECT_FALSE(machine.freeRunBetweenFaxes()) << "free run alone";
}

TEST(FaxStateMachine, FreeRunNeverStaysIdle)
{
    FaxStateMachine machine;
    machine.setModes(true, true);
    const dvd::FaxTransition first = machine.resume();
    EXPECT_TRUE(first.beginPicture && !first.followsFull);
    EXPECT_FALSE(machine.onStopCommand().beginPicture);
    EXPECT_TRUE(machine.receiving());
    EXPECT_TRUE(machine.onStopSignal().latchFinished);
    EXPECT_TRUE(machine.resume().beginPicture);
}

// Automatic mode and free run together: start and stop signals work as in
// automatic mode, and free run paints between faxes. A start signal finishes
// the picture under way and, offered again, begins the fax; free run must not
// slip a picture in between, or the same start finishes it again forever.
TEST(FaxStateMachine, AutomaticFreeRunFinishesThePictureOnceAndBeginsTheFax)
{
    FaxStateMachine machine;
    machine.setModes(true, true);
    ASSERT_TRUE(machine.resume().beginPicture);

    dvd::FaxTransition finished = machine.onStartSignal();
    EXPECT_TRUE(finished.latchFinished && !finished.beginPicture);
    EXPECT_FALSE(machine.resume().beginPicture) << "free run took the fax's place";
    dvd::FaxTransition fax = machine.onStartSignal();
    EXPECT_TRUE(fax.beginPicture && fax.byStartSignal && !fax.latchFinished);
    EXPECT_TRUE(machine.receiving());

    EXPECT_TRUE(machine.onStopSignal().latchFinished);
    EXPECT_TRUE(machine.resume().beginPicture) << "free run paints between faxes";
}

TEST(FaxStateMachine, AStartHeldForTheNextPictureIsDroppedWhenAutomaticModeEnds)
{
    FaxStateMachine machine;
    machine.setModes(true, true);
    machine.resume();
    machine.onStartSignal();
    machine.setModes(false, true);
    EXPECT_FALSE(machine.onStartSignal().beginPicture);
    EXPECT_TRUE(machine.resume().beginPicture);
}

TEST(FaxStateMachine, OnlyTheNewStartTextBeginsWithStart)
{
    for (FaxStatus status :
         {FaxStatus::Waiting, FaxStatus::Receiving, FaxStatus::StopTone, FaxStatus::Stopped, FaxStatus::Full})
        for (bool autoMode : {true, false}) {
            std::string text = dvd::faxStatusText(status, autoMode, false);
            EXPECT_FALSE(text.empty());
            EXPECT_NE(text.rfind("Start", 0), 0u) << text;
        }
    EXPECT_EQ(dvd::faxStatusText(FaxStatus::Receiving, true, true).rfind("Start", 0), 0u);
}

// The end of a recording ends the picture under way, reported finished in
// every mode (automatic, free run, Start pressed) when the recording ran to
// its end; with no picture under way it changes nothing.
TEST(FaxStateMachine, TheEndOfARecordingEndsThePictureUnderWay)
{
    struct Case {
        bool autoMode;
        bool freeRun;
        bool report;
    };
    for (const Case &c : {Case{true, false, true}, Case{false, true, true}, Case{false, false, true},
                          Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        FaxStateMachine machine;
        machine.setModes(c.autoMode, c.freeRun);
        machine.onStartCommand();
        const dvd::FaxTransition end = machine.onRecordingEnd(c.report);
        EXPECT_EQ(end.latchFinished, c.report) << c.autoMode << c.freeRun << c.report;
        EXPECT_FALSE(end.beginPicture);
        EXPECT_EQ(machine.status(), FaxStatus::Stopped);
        EXPECT_FALSE(machine.onRecordingEnd(c.report).latchFinished) << "nothing more to end";
    }
    FaxStateMachine full;
    full.setModes(true, false);
    full.onStartCommand();
    full.onPictureFull();
    EXPECT_FALSE(full.onRecordingEnd(true).latchFinished);
    EXPECT_EQ(full.status(), FaxStatus::Full);
}
