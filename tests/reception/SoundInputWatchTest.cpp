// Keeping the chosen sound device recording: when it is started again, what
// is logged and what the title says, from the engine's reports alone.
#include "QtPrinters.h"

#include "reception/SoundInputWatch.h"

#include <gtest/gtest.h>

#include <vector>

using rv::SoundInputState;
using rv::SoundInputWatch;
using namespace std::chrono_literals;

namespace {

// One report of the engine some time after the one before, and what it brings.
struct Report {
    // The time added to the fake clock before this report is stepped.
    std::chrono::milliseconds after;
    SoundInputState state;
    // Whether this step asks for the device to be started again.
    bool restart;
    const char *logged; // a part of the line logged, or "" for none
    const char *title;  // the title's words, or "" for none
};

// Runs a fresh watch through the reports in order on a clock that starts at zero and moves only by
// each report's delay, checking the restart flag, the log line and the title after every step; the
// device name never changes, so the titles compare whole.
void play(const char *what, const std::vector<Report> &reports)
{
    SoundInputWatch watch;
    SoundInputWatch::Clock::time_point now{};
    watch.setClock([&now] { return now; });
    for (size_t i = 0; i < reports.size(); ++i) {
        const Report &r = reports[i];
        SCOPED_TRACE(testing::Message() << what << ", report " << i);
        now += r.after;
        const SoundInputWatch::Step step = watch.step(r.state, QStringLiteral("Monitor of FaxSink"));
        EXPECT_EQ(step.restart, r.restart);
        if (*r.logged)
            EXPECT_TRUE(step.logLine.contains(QString::fromUtf8(r.logged))) << step.logLine.toStdString();
        else
            EXPECT_EQ(step.logLine, QString());
        EXPECT_EQ(watch.titleText(), QString::fromUtf8(r.title));
    }
}

// Short names for the reported states, so each report reads as one table row.
constexpr auto Lost = SoundInputState::Lost;
constexpr auto Opening = SoundInputState::Opening;
constexpr auto Capturing = SoundInputState::Capturing;
constexpr auto Stalled = SoundInputState::Stalled;
constexpr auto Idle = SoundInputState::Idle;
constexpr auto Stuck = SoundInputState::Stuck;
const char *const kLostTitle = "Sound input \"Monitor of FaxSink\" lost, trying again";
const char *const kStalledTitle = "Sound input \"Monitor of FaxSink\" not answering";

} // namespace

// Pauses run from the first Lost report or the last restart: 750 ms plus 250 ms reach 1000 ms for
// the first restart; 250 + 250 + 1500 make the 2000 ms pause; then come 4000 and 8000 ms; 9999 ms
// is not yet enough, 10000 ms is, and the pause stays at 10000 ms. Opening and Idle reports do not
// cut a pause short, and Capturing logs the recovery and clears the title.
TEST(SoundInputWatch, ALostInputIsStartedAgainAfterPausesThatDoubleUpToTenSeconds)
{
    play("a server that comes back after a while",
         {
             {0ms, Capturing, false, "", ""},
             {250ms, Lost, false, "\"Monitor of FaxSink\" is lost", kLostTitle},
             {750ms, Lost, false, "", kLostTitle},
             {250ms, Lost, true, "", kLostTitle}, // 1 s
             {250ms, Opening, false, "", kLostTitle},
             {250ms, Lost, false, "", kLostTitle},
             {1500ms, Lost, true, "", kLostTitle}, // 2 s
             {4000ms, Idle, true, "", kLostTitle}, // 4 s, a start the engine refused
             {8000ms, Lost, true, "", kLostTitle},
             {9999ms, Lost, false, "", kLostTitle}, // 10 s at most
             {1ms, Lost, true, "", kLostTitle},
             {10000ms, Lost, true, "", kLostTitle},
             {250ms, Opening, false, "", kLostTitle},
             {250ms, Capturing, false, "records again", ""},
             {250ms, Lost, false, "is lost", kLostTitle}, // lost again: the pauses start anew
             {1000ms, Lost, true, "", kLostTitle},
         });
}

TEST(SoundInputWatch, AnInputWhoseSoundSystemDoesNotAnswerIsWaitedFor)
{
    // Stalled is logged and titled once and never brings a restart, even after a minute; only a
    // Lost that follows starts the pauses, again at 1000 ms.
    play("a server stopped and continued, then ended",
         {
             {0ms, Capturing, false, "", ""},
             {3000ms, Stalled, false, "does not answer", kStalledTitle},
             {60000ms, Stalled, false, "", kStalledTitle},
             {250ms, Capturing, false, "records again", ""},
             {250ms, Stalled, false, "does not answer", kStalledTitle},
             {250ms, Lost, false, "is lost", kLostTitle},
             {1000ms, Lost, true, "", kLostTitle},
         });
    // With no trouble before, Idle, Opening and Capturing log nothing and show no title, even
    // after 20 s of Idle.
    play("nothing started, or nothing wrong",
         {
             {0ms, Idle, false, "", ""},
             {20000ms, Idle, false, "", ""},
             {250ms, Opening, false, "", ""},
             {250ms, Capturing, false, "", ""},
         });
}

TEST(SoundInputWatch, AStuckInputIsStartedAgainAsALostOneIs)
{
    // Stuck logs its own line but takes the lost title and the same first pause: 750 ms and then
    // 250 ms reach 1000 ms and bring the restart, and the Idle that follows brings no second one.
    play("a capture stuck in the sound library while its server answers",
         {
             {0ms, Capturing, false, "", ""},
             {3000ms, Stalled, false, "does not answer", kStalledTitle},
             {10000ms, Stalled, false, "", kStalledTitle},
             {1000ms, Stuck, false,
              "\"Monitor of FaxSink\" is stuck in the sound library while its sound server answers; its capture is "
              "left behind; it is started again until it records",
              kLostTitle},
             {750ms, Stuck, false, "", kLostTitle},
             {250ms, Stuck, true, "", kLostTitle}, // 1 s
             {250ms, Idle, false, "", kLostTitle}, // listed again; the fresh start comes with the list
             {250ms, Opening, false, "", kLostTitle},
             {250ms, Capturing, false, "records again", ""},
         });
}

TEST(SoundInputWatch, AFreshChoiceForgetsTheTroubleOfTheOneBefore)
{
    SoundInputWatch watch;
    SoundInputWatch::Clock::time_point now{};
    watch.setClock([&now] { return now; });
    watch.step(Lost, QStringLiteral("USB Audio"));
    now += 1h;
    // reset drops the title and the pause timing, so the hour spent lost counts for nothing and
    // the new device's first Lost waits out its own pause.
    watch.reset();
    EXPECT_EQ(watch.titleText(), QString());
    EXPECT_FALSE(watch.step(Idle, QStringLiteral("Other")).restart);
    EXPECT_FALSE(watch.step(Lost, QStringLiteral("Other")).restart) << "a lost input waits its first pause";
}
