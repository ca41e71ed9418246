#include <gtest/gtest.h>

#include <string>

#include "ToneRunTracker.h"

using Change = dvd::ToneRunTracker::Change;

namespace {

// Feeds a pattern of blocks ('1' present, '0' absent) of 100 samples each and
// returns the changes as a string ('C' confirmed, 'E' ended, '.' none).
std::string run(dvd::ToneRunTracker &tracker, const std::string &pattern, int64_t &sample)
{
    std::string changes;
    for (char block : pattern) {
        Change change = tracker.push(block == '1', sample, sample + 100, 0.5);
        sample += 100;
        changes += change == Change::Confirmed ? 'C' : change == Change::Ended ? 'E' : '.';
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
