#include "reception/Phasing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using rv::Phasing;

namespace {

constexpr int64_t kRawBytes = 10'000'000;

std::vector<uint8_t> rowWithPulse(int start, int width = 90, uint8_t level = 200, uint8_t ground = 10)
{
    std::vector<uint8_t> row(1810, ground);
    for (int i = 0; i < width; ++i)
        row[size_t((start + i) % 1810)] = level;
    return row;
}

// Writes `row` where phasing looks for line `line` (two lines back, stretched by the slant).
void putRow(std::vector<uint8_t> &raw, int64_t line, double slant, const std::vector<uint8_t> &row)
{
    for (int i = 0; i < 1810; ++i)
        raw[size_t(std::trunc(slant * double((line - 2) * 1810 + i) * 1.01519))] = row[size_t(i)];
}

// The window's phasing counters.
struct Counters {
    int64_t lastPhasedLine = 0;
    int64_t phasedIndex = 0;
    int64_t CorrAvgSum = 0;
    int64_t CorrAvgCount = 0;
    std::vector<int64_t> syncCorrArray;
    bool faxHasStarted = false;
    int64_t forceInvalidate = 0;
};

struct PhasingRun {
    std::vector<uint8_t> raw = std::vector<uint8_t>(kRawBytes, 10);
    Counters counters;
    std::vector<int64_t> corrections;
    double slant = 1.0;

    PhasingRun() { Phasing::reset(counters); }
    void check(int64_t lineCount)
    {
        Phasing::check(counters, lineCount, raw.data(), int64_t(raw.size()), slant,
                       [this](int64_t p) { corrections.push_back(p); });
    }
};

} // namespace

TEST(PhasingSearch, FindsTheBrightestNinetySamplesWithWrapAndEarliestTie)
{
    struct Case {
        const char *what;
        std::vector<uint8_t> row;
        int64_t expected;
    } cases[] = {
        {"flat row", std::vector<uint8_t>(1810, 77), 0},
        {"pulse at 500", rowWithPulse(500), 500},
        {"pulse wrapping at 1750", rowWithPulse(1750), 1750},
        {"pulse at the last sample", rowWithPulse(1809), 1809},
        {"narrow pulse inside the window", rowWithPulse(1000, 10), 920},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Phasing::pulsePosition(c.row), c.expected) << c.what;

    std::vector<uint8_t> twoPulses = rowWithPulse(1200);
    for (int i = 300; i < 390; ++i)
        twoPulses[size_t(i)] = 200;
    EXPECT_EQ(Phasing::pulsePosition(twoPulses), 300) << "equal sums: the smaller position wins";
}

TEST(PhasingSearch, SamplesTheLineTwoBackStretchedBySlant)
{
    std::vector<uint8_t> raw(kRawBytes, 0);
    const auto row = rowWithPulse(640);
    putRow(raw, 20, 1.003, row);
    auto sampled = Phasing::sampleRow(raw.data(), kRawBytes, 20, 1.003);
    ASSERT_TRUE(sampled);
    EXPECT_EQ(*sampled, row);
}

TEST(PhasingSearch, NeverReadsOutsideTheBuffer)
{
    // A buffer exactly as long as line 3 (index 1) needs at slant 1.
    const int64_t size = int64_t(std::trunc(1.0 * (2 * 1810 - 1) * 1.01519)) + 1;
    std::vector<uint8_t> raw(size_t(size), 5);
    EXPECT_TRUE(Phasing::sampleRow(raw.data(), size, 3, 1.0));
    EXPECT_FALSE(Phasing::sampleRow(raw.data(), size - 1, 3, 1.0));
    EXPECT_FALSE(Phasing::sampleRow(raw.data(), size, 4, 1.0));

    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double slant : {-1.0, 1e9, nan, std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(Phasing::sampleRow(raw.data(), size, 3, slant)) << slant;
}

TEST(Phasing, PassesOverOneEarlyLinePerCallThenPhasesTheRestInOneCall)
{
    PhasingRun run;
    for (int64_t line = 9; line <= 20; ++line)
        putRow(run.raw, line, run.slant, rowWithPulse(100));
    for (int call = 1; call <= 8; ++call) {
        run.check(20);
        EXPECT_EQ(run.counters.lastPhasedLine, call);
        EXPECT_TRUE(run.corrections.empty());
    }
    run.check(20);
    EXPECT_EQ(run.counters.lastPhasedLine, 20);
    EXPECT_EQ(run.counters.phasedIndex, 12);
    EXPECT_EQ(run.corrections, std::vector<int64_t>(12, 100));
    EXPECT_EQ(run.counters.forceInvalidate, 1);
    EXPECT_TRUE(run.counters.faxHasStarted);

    run.corrections.clear();
    run.check(20);
    run.check(19);
    EXPECT_TRUE(run.corrections.empty()) << "no new line, nothing to do";
    EXPECT_EQ(run.counters.lastPhasedLine, 20);
}

TEST(Phasing, IsPendingWhileCountedPhasingLinesWaitToBeExamined)
{
    PhasingRun run;
    EXPECT_TRUE(Phasing::pending(run.counters, 300)) << "a whole fax counted at once";
    for (int call = 1; call <= 9; ++call)
        run.check(300);
    EXPECT_FALSE(run.counters.faxHasStarted);
    EXPECT_FALSE(Phasing::pending(run.counters, 300));

    PhasingRun shortFax;
    EXPECT_TRUE(Phasing::pending(shortFax.counters, 3));
    for (int call = 1; call <= 3; ++call)
        shortFax.check(3);
    EXPECT_FALSE(Phasing::pending(shortFax.counters, 3)) << "a fax shorter than the phasing lines is not held";
}

TEST(Phasing, FollowsTheRunningAverageThenSettlesOnTheMedian)
{
    PhasingRun run;
    run.slant = 0.997;
    run.counters.lastPhasedLine = 8;
    putRow(run.raw, 9, run.slant, rowWithPulse(100));
    putRow(run.raw, 10, run.slant, rowWithPulse(101));
    for (int64_t line = 11; line <= 45; ++line)
        putRow(run.raw, line, run.slant, rowWithPulse(line < 30 ? 1709 : 400));

    run.check(10);
    EXPECT_EQ(run.corrections, std::vector<int64_t>({100, 100})) << "trunc(100.5) = 100";
    EXPECT_EQ(Phasing::offsetForPosition(run.corrections.back()), 194);

    run.check(60);
    EXPECT_FALSE(run.counters.faxHasStarted);
    EXPECT_EQ(run.counters.lastPhasedLine, 46) << "phasing ends at line 46";
    ASSERT_EQ(run.corrections.size(), 38u);
    // 37 positions: 100, 101, 19 at 1709 (key 100/905), 16 at 400.
    EXPECT_EQ(run.corrections.back(), 1709) << "the median by distance from the nearer end";
    EXPECT_EQ(run.counters.forceInvalidate, 1);
}

TEST(Phasing, ResetArmsANewRun)
{
    Counters c;
    c.lastPhasedLine = 46;
    c.phasedIndex = 37;
    c.CorrAvgSum = 999;
    c.CorrAvgCount = 37;
    c.syncCorrArray = {1, 2, 3};
    Phasing::reset(c);
    EXPECT_EQ(c.lastPhasedLine, 0);
    EXPECT_EQ(c.phasedIndex, 0);
    EXPECT_EQ(c.CorrAvgSum, 0);
    EXPECT_EQ(c.CorrAvgCount, 0);
    EXPECT_TRUE(c.syncCorrArray.empty());
    EXPECT_TRUE(c.faxHasStarted);
}

TEST(PhasingMedian, SortsByDistanceFromTheNearerEndAndTakesTheLowerMiddle)
{
    std::vector<int64_t> none;
    EXPECT_EQ(Phasing::medianPosition(none), 0);
    EXPECT_EQ(Phasing::offsetForPosition(0), 93);
    EXPECT_EQ(Phasing::offsetForPosition(1809), 1929);

    EXPECT_DOUBLE_EQ(Phasing::medianKey(905), 1.0);
    EXPECT_DOUBLE_EQ(Phasing::medianKey(906), 903.0 / 905.0);
    EXPECT_DOUBLE_EQ(Phasing::medianKey(100), Phasing::medianKey(1709));

    std::vector<int64_t> even = {905, 10, 1800, 300}; // keys 1.0, 10/905, 9/905, 300/905
    EXPECT_EQ(Phasing::medianPosition(even), 10);
    EXPECT_EQ(even, std::vector<int64_t>({1800, 10, 300, 905}));

    std::vector<int64_t> odd = {906, 50, 905};
    EXPECT_EQ(Phasing::medianPosition(odd), 906);
}

TEST(Phasing, SkipsLinesOutsideTheBufferWithoutReadingThem)
{
    PhasingRun run;
    run.slant = 1e6;
    run.counters.lastPhasedLine = 8;
    run.check(20);
    EXPECT_TRUE(run.corrections.empty());
    EXPECT_EQ(run.counters.lastPhasedLine, 20);
    run.check(46);
    EXPECT_EQ(run.corrections, std::vector<int64_t>({0})) << "no positions: the median is 0";
    EXPECT_FALSE(run.counters.faxHasStarted);
}
