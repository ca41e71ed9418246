// The steps of reading a phasing pulse in a fold, each on its own: the
// window that stands out, whether the line beside it is flat, each edge to a
// fraction of a bin, and the start between the two edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "EngineConstants.h"
#include "PulseFold.h"

namespace {

const auto kBins = static_cast<size_t>(std::ceil(dvd::kRawPerLine));
const double kWidth = std::lround(dvd::kPulseShare * static_cast<double>(kBins)); // 92 bins

// A rise from 0 to 1 that crosses half way at `at` (in bins), a bin wide.
double rise(double bin, double at)
{
    return std::clamp(bin - at + 0.5, 0.0, 1.0);
}

// A fold of a phasing line: a pulse a pulse wide from `start` (around the
// line), white on black or black on white, with noise of `sigma`.
std::vector<double> pulseFold(double start, bool reversed = false, double sigma = 0.0)
{
    std::mt19937 random(11);
    std::normal_distribution<double> noise(0.0, sigma > 0.0 ? sigma : 1.0);
    std::vector<double> fold(kBins);
    for (size_t b = 0; b < kBins; ++b) {
        double p = std::fmod(static_cast<double>(b) - start + static_cast<double>(kBins), static_cast<double>(kBins));
        // Near the line's end the pulse that began before it goes on.
        double level = std::max(rise(p, 0.0) - rise(p, kWidth), rise(p, static_cast<double>(kBins)));
        level = reversed ? 1.0 - level : level;
        fold[b] = 255.0 * level + (sigma > 0.0 ? noise(random) : 0.0);
    }
    return fold;
}

} // namespace

// The window a pulse wide that differs most from the line: where the pulse
// begins, white or black, anywhere around the line.
TEST(PulseFold, FindsTheWindowThatStandsOutMostAroundTheLine)
{
    struct Case {
        double start;
        bool reversed;
    };
    for (const Case &c : {Case{100.0, false}, Case{0.0, false}, Case{1800.0, false}, Case{500.0, true}}) {
        const std::vector<double> fold = pulseFold(c.start, c.reversed);
        const dvd::PulseFold pulse(fold);
        EXPECT_TRUE(pulse.readable());
        EXPECT_EQ(pulse.mostDistinctWindow(), static_cast<int64_t>(c.start))
            << c.start << (c.reversed ? " reversed" : "");
    }
    const std::vector<double> tooShort(29, 0.0);
    EXPECT_FALSE(dvd::PulseFold(tooShort).readable()) << "a pulse under two bins wide";
}

// The window's contrast counts only where the rest of the line is flat
// beside it: a phasing line, not a picture, nor noise, nor a plain line.
TEST(PulseFold, TakesAContrastOnlyWhereTheRestOfTheLineIsFlat)
{
    const std::vector<double> white = pulseFold(300.0, false, 20.0);
    const std::optional<double> up = dvd::PulseFold(white).contrast(300);
    ASSERT_TRUE(up);
    EXPECT_NEAR(*up, 255.0, 10.0);
    const std::vector<double> black = pulseFold(300.0, true, 20.0);
    const std::optional<double> down = dvd::PulseFold(black).contrast(300);
    ASSERT_TRUE(down);
    EXPECT_NEAR(*down, -255.0, 10.0);

    std::vector<double> picture = pulseFold(300.0);
    for (size_t b = 600; b < kBins; ++b)
        picture[b] = (b / 37) % 2 ? 200.0 : 30.0;
    EXPECT_FALSE(dvd::PulseFold(picture).contrast(300)) << "a picture beside the pulse";
    const std::vector<double> noisy = pulseFold(300.0, false, 80.0); // 255 is not 3.5 times 80
    EXPECT_FALSE(dvd::PulseFold(noisy).contrast(300)) << "noise";
    const std::vector<double> plain(kBins, 40.0);
    EXPECT_FALSE(dvd::PulseFold(plain).contrast(300)) << "a plain line";
}

// An edge is read where its step crosses half way, to a fraction of a bin,
// up or down; a fold with no such step near shows none. (A step lies
// between bins: the one between bins 99 and 100 at 99.5.)
TEST(PulseFold, ReadsAnEdgeWhereItsStepCrossesHalfWay)
{
    for (double at : {99.5, 100.0, 100.25, 100.8})
        for (double direction : {1.0, -1.0}) {
            std::vector<double> fold(kBins);
            for (size_t b = 0; b < kBins; ++b)
                fold[b] = 255.0 *
                    (direction > 0.0 ? rise(static_cast<double>(b), at) : 1.0 - rise(static_cast<double>(b), at));
            const dvd::PulseFold pulse(fold);
            const std::string name = std::to_string(at) + (direction > 0.0 ? " up" : " down");
            const std::optional<dvd::PulseFold::Edge> edge = pulse.edge(110, direction);
            ASSERT_TRUE(edge) << name;
            EXPECT_NEAR(edge->peak, at, 0.1) << name;
            EXPECT_NEAR(edge->centre, at, 0.1) << name;
            EXPECT_FALSE(pulse.edge(110, -direction)) << name << ", the other way";
            EXPECT_FALSE(pulse.edge(600, direction)) << name << ", far from the step";
        }
}

// Two paths a delay apart show two steps: the fit's peak lies at the
// stronger one's, the centre of its top between them, at their weighted
// centre.
TEST(PulseFold, ReadsTwoPathsStepsAtTheirPeakAndBetween)
{
    for (double delay : {4.0, 7.5})
        for (double earlier : {0.3, 0.7}) {
            std::vector<double> fold(kBins);
            for (size_t b = 0; b < kBins; ++b)
                fold[b] = 255.0 *
                    (earlier * rise(static_cast<double>(b), 100.0) +
                     (1.0 - earlier) * rise(static_cast<double>(b), 100.0 + delay));
            const std::optional<dvd::PulseFold::Edge> edge = dvd::PulseFold(fold).edge(100, 1.0);
            const std::string name = std::to_string(delay) + ", " + std::to_string(earlier);
            ASSERT_TRUE(edge) << name;
            EXPECT_NEAR(edge->peak, earlier > 0.5 ? 100.0 : 100.0 + delay, 1.0) << name;
            EXPECT_NEAR(edge->centre, 100.0 + (1.0 - earlier) * delay, 0.2 * delay) << name;
        }
}

// The pulse begins half a pulse before the middle of its edges (read at
// their peaks, or at their centres where these show two paths), signed
// within half a line; edges not about a pulse's width apart are no pulse.
TEST(PulseFold, StartsThePulseBetweenItsEdges)
{
    const std::vector<double> fold(kBins, 0.0);
    const dvd::PulseFold pulse(fold);
    const double half = 0.5 * dvd::kPulseShare * static_cast<double>(kBins);
    struct Case {
        std::string name;
        dvd::PulseFold::Edge rise, fall;
        std::optional<double> start;
    };
    const std::vector<Case> cases = {
        {"one path", {100.0, 100.1}, {192.0, 191.9}, 146.0 - half},
        {"two paths", {100.0, 102.0}, {192.0, 194.0}, 148.0 - half},
        {"across the line's start", {-10.0, -10.0}, {82.0, 82.0}, 36.0 - half},
        {"late in the line", {1000.0, 1000.0}, {1092.0, 1092.0}, 1046.0 - half - static_cast<double>(kBins)},
        {"wrapped past the line's end", {1830.0, 1830.0}, {1922.0, 1922.0}, 1876.0 - half - static_cast<double>(kBins)},
        {"too narrow", {100.0, 100.0}, {160.0, 160.0}, std::nullopt},
        {"too wide", {100.0, 100.0}, {225.0, 225.0}, std::nullopt},
    };
    for (const Case &c : cases) {
        const std::optional<double> start = pulse.startBetween(c.rise, c.fall);
        ASSERT_EQ(start.has_value(), c.start.has_value()) << c.name;
        if (start) {
            EXPECT_NEAR(*start, *c.start, 1e-9) << c.name;
        }
    }
}
