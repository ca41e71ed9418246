#include <gtest/gtest.h>

#include <string>

#include "ToneRunTracker.h"

using Change = dvd::ToneRunTracker::Change;

namespace {

// Feeds a pattern of blocks ('1' present, '0' absent) of 100 samples each and
// returns the changes as a string ('C' confirmed, 'E' ended, 'W' went on, '.'
// none).
std::string run(dvd::ToneRunTracker &tracker, const std::string &pattern, int64_t &sample)
{
    std::string changes;
    for (char block : pattern) {
        Change change = tracker.push(block == '1', sample, sample + 100, 0.5);
        sample += 100;
        changes += change == Change::Confirmed ? 'C'
            : change == Change::Ended          ? 'E'
            : change == Change::WentOn         ? 'W'
                                               : '.';
    }
    return changes;
}

// 0.1 s blocks, 3 s window, 60 % of it present, 0.3 s gap.
const dvd::ToneRunSettings kLenient{0.1, 3.0, 0.6, 0.3};

} // namespace

TEST(ToneRunTracker, ConfirmsASignalHeardForMostOfItsWindowAndEndsItAfterAGap)
{
    dvd::ToneRunTracker tracker(kLenient);
    int64_t sample = 0;
    std::string changes = run(tracker, std::string(5, '0') + std::string(17, '1'), sample);
    EXPECT_EQ(changes.find('C'), std::string::npos); // not yet: 17 of the 18 needed
    changes = run(tracker, "1" + std::string(20, '1') + "000", sample);
    EXPECT_EQ(changes[0], 'C');
    EXPECT_EQ(changes.back(), 'E');
    EXPECT_EQ(tracker.runStart(), 500);
    EXPECT_EQ(tracker.runEnd(), (5 + 18 + 20) * 100);
    EXPECT_DOUBLE_EQ(tracker.runMeanValue(), 0.5);
}

TEST(ToneRunTracker, ToleratesDropoutsShorterThanTheGap)
{
    dvd::ToneRunTracker tracker(kLenient);
    int64_t sample = 0;
    std::string changes = run(tracker, "110110110110110110110110110110", sample);
    EXPECT_NE(changes.find('C'), std::string::npos);
    EXPECT_EQ(changes.find('E'), std::string::npos);
}

TEST(ToneRunTracker, NeverConfirmsShortLookAlikes)
{
    dvd::ToneRunTracker tracker(kLenient);
    int64_t sample = 0;
    std::string pattern;
    for (int i = 0; i < 20; ++i)
        pattern += "1111111111000000000000000"; // 1 s bursts, 1.5 s apart
    EXPECT_EQ(run(tracker, pattern, sample).find_first_not_of('.'), std::string::npos);
}

// Over a fading path a signal vanishes in a trough for longer than the gap
// that ends it. Heard again soon after, for as long as that gap, a confirmed
// signal goes on (its next end is its real one) and a run not yet confirmed
// keeps its beginning; heard again later, or only for a moment, it is a new
// run. Without a resume time every gap ends the run.
TEST(ToneRunTracker, ARunBrokenByAFadeGoesOnWhenHeardAgainSoon)
{
    dvd::ToneRunSettings fading = kLenient;
    fading.resumeSeconds = 1.0;
    const std::string confirmed = std::string(20, '1'); // confirmed at its 18th block
    struct Case {
        const char *what;
        dvd::ToneRunSettings settings;
        std::string pattern;
        std::string changes;
        int64_t runStart; // in blocks
        bool wentOn;
    };
    const std::vector<Case> cases = {
        {"confirmed, heard again soon", fading, confirmed + "000000" + "11111" + "000",
         std::string(17, '.') + "C.." + "..E..." + "..W.." + "..E", 0, true},
        {"confirmed, heard again late", fading, confirmed + "0000000000000" + "11111" + "000",
         std::string(17, '.') + "C.." + "..E.........." + "....." + "...", 33, false},
        {"confirmed, heard again for a moment", fading, confirmed + "000000" + "11" + "000000",
         std::string(17, '.') + "C.." + "..E..." + ".." + "......", 26, false},
        {"confirmed, no resume time", kLenient, confirmed + "000000" + "11111" + "000",
         std::string(17, '.') + "C.." + "..E..." + "....." + "...", 26, false},
        {"not confirmed, heard again soon", fading, "11111" + std::string(6, '0') + std::string(14, '1'),
         std::string(5 + 6 + 12, '.') + "C.", 0, false},
        {"not confirmed, heard again late", fading, "11111" + std::string(14, '0') + std::string(20, '1'),
         std::string(5 + 14 + 17, '.') + "C..", 19, false},
    };
    for (const Case &c : cases) {
        dvd::ToneRunTracker tracker(c.settings);
        int64_t sample = 0;
        EXPECT_EQ(run(tracker, c.pattern, sample), c.changes) << c.what;
        EXPECT_EQ(tracker.runStart(), c.runStart * 100) << c.what;
        EXPECT_EQ(tracker.runWentOn(), c.wentOn) << c.what;
    }
    // While a broken run may still go on, where it began is not yet decided.
    dvd::ToneRunTracker tracker(fading);
    int64_t sample = 0;
    run(tracker, "11111" + std::string(10, '0'), sample);
    EXPECT_TRUE(tracker.undecided());
    run(tracker, "0000", sample);
    EXPECT_FALSE(tracker.undecided());
}

// A signal may fade out for over a second in its middle, so that no window
// holds it in enough blocks though it is heard for most of it either side
// of the fade. Where broken runs are joined, a run that went on after a
// break is confirmed once its parts together fill the window's share, all
// within the window and the resume time, and begins where its first part
// did; short look-alikes a break apart are never so joined.
TEST(ToneRunTracker, JoinsThePartsOfARunAFadeBroke)
{
    const dvd::ToneRunSettings fading{0.1, 3.0, 0.8, 0.3, 1.0}; // 24 present blocks of 30 confirm
    dvd::ToneRunSettings joining = fading;
    joining.joinBrokenRuns = true;
    struct Case {
        const char *what;
        dvd::ToneRunSettings settings;
        std::string pattern;
        int confirmedAt; // block, -1: never
    };
    const std::string twoParts = std::string(16, '1') + std::string(12, '0') + std::string(10, '1');
    std::string bursts;
    for (int i = 0; i < 8; ++i)
        bursts += "1111" + std::string(8, '0'); // 24 present blocks take six bursts, 64 blocks
    const std::vector<Case> cases = {
        {"parts of 16 and 10, 1.2 s apart", joining, twoParts, 16 + 12 + 7},
        {"the same, not joined", fading, twoParts, -1},
        {"parts 1.4 s apart, beyond the resume time", joining,
         std::string(16, '1') + std::string(14, '0') + std::string(10, '1'), -1},
        {"parts of 4, 8 and 12", joining,
         "1111" + std::string(5, '0') + std::string(8, '1') + std::string(4, '0') + std::string(12, '1'), 32},
        {"short bursts a break apart", joining, bursts, -1},
    };
    for (const Case &c : cases) {
        dvd::ToneRunTracker tracker(c.settings);
        int64_t sample = 0;
        const std::string changes = run(tracker, c.pattern, sample);
        const size_t confirmed = changes.find('C');
        EXPECT_EQ(confirmed == std::string::npos ? -1 : static_cast<int>(confirmed), c.confirmedAt) << c.what;
        if (confirmed != std::string::npos) {
            EXPECT_EQ(tracker.runStart(), 0) << c.what;
        }
    }
}
