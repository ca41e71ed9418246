#include "reception/Phasing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <vector>

using rv::Phasing;

namespace {

constexpr int64_t kRawBytes = 10'000'000;

// A row of `ground` with `width` samples of `level` from `start`, wrapping past the row's end back
// to index 0.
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

// Holds a raw buffer at ground level 10, the counters and every correction the callback reports,
// so a test can drive check one call at a time.
struct PhasingRun {
    std::vector<uint8_t> raw = std::vector<uint8_t>(kRawBytes, 10);
    rv::PhasingCounters counters;
    std::vector<int64_t> corrections;
    double slant = 1.0;

    // Reset arms the run, setting faxHasStarted, before any check.
    PhasingRun() { Phasing::reset(counters); }
    void check(int64_t lineCount)
    {
        Phasing::check(counters, lineCount, raw.data(), int64_t(raw.size()), slant,
                       [this](int64_t p) { corrections.push_back(p); });
    }
};

// The start of a transmission as the raw stream holds it: `phasingLines`
// phasing lines (a white pulse of 90 samples on black, at `pulseAt` of each
// row, the line's picture starting right after the pulse), then the first
// rows of a weather chart (a grey wedge, then white with a black grid), all
// with noise of the given spread.
struct Transmission {
    int phasingLines = 60;
    int pulseAt = 700;
    double noise = 0.0;
    unsigned seed = 1;

    uint8_t chart(int row, int column) const
    {
        if (row < 10)
            return uint8_t(column / 227 * 255 / 7); // eight steps, white last
        const bool grid = column % 100 < 3 || row % 50 < 2;
        return grid ? 0 : 255;
    }
    uint8_t sample(int64_t n) const
    {
        const int64_t t = n - (pulseAt + 90); // the first transmitted line ends with the first pulse
        // Samples before the first line count as line -1, so they show the phasing pattern when
        // there are phasing lines and the wedge of chart row -1 when there are none.
        const int64_t line = t < 0 ? -1 : t / 1810;
        const int column = int(((t % 1810) + 1810) % 1810);
        if (phasingLines > 0 && line < phasingLines)
            return column >= 1720 ? 235 : 20;
        return chart(int(line - phasingLines), column);
    }
    // Fills the raw buffer for lines 3 to 46 as phasing reads them.
    void fill(std::vector<uint8_t> &raw, double slant) const
    {
        std::mt19937 random(seed);
        std::normal_distribution<double> spread(0.0, noise);
        for (int64_t line = 3; line <= 46; ++line) {
            std::vector<uint8_t> row(1810);
            for (int i = 0; i < 1810; ++i) {
                // Noise is drawn only when noise > 0, so a noiseless run is the exact pattern, and
                // a given seed always gives the same noise.
                const double value = sample((line - 2) * 1810 + i) + (noise > 0 ? spread(random) : 0.0);
                // Clamping keeps noisy values within 0 to 255 before the byte conversion.
                row[size_t(i)] = uint8_t(std::clamp(std::lround(value), 0L, 255L));
            }
            putRow(raw, line, slant, row);
        }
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
    // Each position sums 90 samples, wrapping; a 10-sample pulse at 1000 lies wholly inside
    // windows starting from 920 to 1000, and the earliest, 920, wins, just as 0 does on a flat
    // row.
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
    // Negative, huge, NaN and infinite slants give no row rather than an index computed from them.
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
    EXPECT_TRUE(run.counters.faxHasStarted);

    run.corrections.clear();
    // The same or a smaller count gives no new line, so nothing changes.
    run.check(20);
    run.check(19);
    EXPECT_TRUE(run.corrections.empty()) << "no new line, nothing to do";
    EXPECT_EQ(run.counters.lastPhasedLine, 20);
}

TEST(Phasing, IsPendingWhileCountedPhasingLinesWaitToBeExamined)
{
    PhasingRun run;
    // Pending holds while counted lines are unexamined; after the eight single-line calls and one
    // more over flat rows, phasing has ended and pending turns false.
    EXPECT_TRUE(Phasing::pending(run.counters, 300)) << "a whole fax counted at once";
    for (int call = 1; call <= 9; ++call)
        run.check(300);
    EXPECT_FALSE(run.counters.faxHasStarted);
    EXPECT_FALSE(Phasing::pending(run.counters, 300));

    PhasingRun shortFax;
    // With only three lines counted, three calls reach the last of them and pending turns false.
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
    // Sorted by key, 100 and the nineteen 1709s share 100/905 and take the first twenty places, so
    // the middle of 37, index 18, falls among them, nineteen of which are 1709.
    ASSERT_EQ(run.corrections.size(), 38u);
    // 37 positions: 100, 101, 19 at 1709 (key 100/905), 16 at 400.
    EXPECT_EQ(run.corrections.back(), 1709) << "the median by distance from the nearer end";
}

// Only lines that look like phasing lines count: a transmission with 20
// phasing lines phases as exactly as one with 60, whatever the noise, and one
// with none keeps its offset.
TEST(Phasing, UsesOnlyLinesThatLookLikePhasingLines)
{
    struct Case {
        const char *what;
        Transmission sent;
        std::optional<int64_t> position; // the final correction; none: the offset is kept
    } cases[] = {
        {"60 phasing lines", {60, 700, 0.0, 1}, 700},
        {"20 phasing lines", {20, 700, 0.0, 1}, 700},
        {"20 phasing lines, noisy", {20, 700, 25.0, 1}, 700},
        {"20 phasing lines, other noise", {20, 700, 25.0, 2}, 700},
        {"20 phasing lines, pulse round the line end", {20, 1780, 25.0, 3}, 1780},
        {"10 phasing lines", {10, 300, 25.0, 4}, 300},
        {"no phasing lines", {0, 700, 25.0, 5}, std::nullopt},
    };
    for (const Case &c : cases) {
        PhasingRun run;
        // A slant other than 1 checks that fill and sampleRow agree on the stretched positions.
        run.slant = 1.002;
        c.sent.fill(run.raw, run.slant);
        for (int call = 0; call < 9; ++call)
            run.check(46);
        ASSERT_FALSE(run.counters.faxHasStarted) << c.what;
        if (!c.position) {
            EXPECT_TRUE(run.corrections.empty()) << c.what << ": nothing to phase on";
            continue;
        }
        ASSERT_FALSE(run.corrections.empty()) << c.what;
        EXPECT_NEAR(double(run.corrections.back()), double(*c.position), 1.0) << c.what;
        // Every running-average correction, not only the final median, must stay within 2 of the
        // true position.
        int64_t runningError = 0;
        for (int64_t running : run.corrections)
            runningError = std::max(runningError, std::abs(running - *c.position));
        EXPECT_LE(runningError, 2) << c.what << ": the running average too";
    }
}

TEST(PhasingLine, OneNarrowPulseOnAFlatLine)
{
    std::vector<uint8_t> wide = rowWithPulse(500, 300);
    std::vector<uint8_t> twoPulses = rowWithPulse(500);
    for (int i = 1200; i < 1290; ++i)
        twoPulses[size_t(i)] = 200;
    std::vector<uint8_t> halfPulse = rowWithPulse(500, 45); // a line cut by the start of the picture
    // A 300-sample stretch, two separate pulses, a 45-sample half pulse, a faint pulse and a flat
    // line fail; a 110-sample pulse still passes.
    struct Case {
        const char *what;
        std::vector<uint8_t> row;
        bool phasing;
    } cases[] = {
        {"pulse", rowWithPulse(500), true},
        {"pulse round the line end", rowWithPulse(1780), true},
        {"slightly wide pulse", rowWithPulse(500, 110), true},
        {"faint pulse", rowWithPulse(500, 90, 60, 10), false},
        {"flat line", std::vector<uint8_t>(1810, 128), false},
        {"wide bright stretch", wide, false},
        {"two pulses", twoPulses, false},
        {"half a pulse", halfPulse, false},
    };
    // Each row is judged at the position pulsePosition finds for it.
    for (const Case &c : cases)
        EXPECT_EQ(Phasing::looksLikePhasingLine(c.row, Phasing::pulsePosition(c.row)), c.phasing) << c.what;
}

TEST(Phasing, ResetArmsANewRun)
{
    rv::PhasingCounters c;
    c.lastPhasedLine = 46;
    c.phasedIndex = 37;
    c.pulsePositionSum = 999;
    c.pulsePositionCount = 37;
    c.syncCorrArray = {1, 2, 3};
    // Reset clears every counter and the stored corrections and sets faxHasStarted for a new run.
    Phasing::reset(c);
    EXPECT_EQ(c.lastPhasedLine, 0);
    EXPECT_EQ(c.phasedIndex, 0);
    EXPECT_EQ(c.pulsePositionSum, 0);
    EXPECT_EQ(c.pulsePositionCount, 0);
    EXPECT_TRUE(c.syncCorrArray.empty());
    EXPECT_TRUE(c.faxHasStarted);
}

TEST(PhasingMedian, SortsByDistanceFromTheNearerEndAndTakesTheLowerMiddle)
{
    std::vector<int64_t> none;
    EXPECT_EQ(Phasing::medianPosition(none), 0);
    EXPECT_EQ(Phasing::offsetForPosition(0), 93);
    EXPECT_EQ(Phasing::offsetForPosition(1809), 1929);

    // The keys checked here fit p / 905 up to 905 and (1809 - p) / 905 above it, so 100 and 1709,
    // each 100 from an end, tie.
    EXPECT_DOUBLE_EQ(Phasing::medianKey(905), 1.0);
    EXPECT_DOUBLE_EQ(Phasing::medianKey(906), 903.0 / 905.0);
    EXPECT_DOUBLE_EQ(Phasing::medianKey(100), Phasing::medianKey(1709));

    std::vector<int64_t> even = {905, 10, 1800, 300}; // keys 1.0, 10/905, 9/905, 300/905
    // The keys sort the list to 1800, 10, 300, 905; of four the lower middle is index 1, position
    // 10, and the vector is left sorted.
    EXPECT_EQ(Phasing::medianPosition(even), 10);
    EXPECT_EQ(even, std::vector<int64_t>({1800, 10, 300, 905}));

    std::vector<int64_t> odd = {906, 50, 905};
    // Keys 903/905, 50/905 and 1 sort to 50, 906, 905, so the middle is 906.
    EXPECT_EQ(Phasing::medianPosition(odd), 906);
}

TEST(Phasing, SkipsLinesOutsideTheBufferWithoutReadingThem)
{
    PhasingRun run;
    // Lines outside the buffer are skipped unread yet still counted as phased, and with no
    // positions phasing ends without a correction.
    run.slant = 1e6;
    run.counters.lastPhasedLine = 8;
    run.check(20);
    EXPECT_TRUE(run.corrections.empty());
    EXPECT_EQ(run.counters.lastPhasedLine, 20);
    run.check(46);
    EXPECT_TRUE(run.corrections.empty()) << "no positions: the offset is kept";
    EXPECT_FALSE(run.counters.faxHasStarted);
}
