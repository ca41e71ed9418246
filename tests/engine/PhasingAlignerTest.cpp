// The phasing aligner, on raw lines whose pulse lies where the test puts it.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "EngineConstants.h"
#include "PhasingAligner.h"

namespace {

// Raw samples of `lines` phasing lines (a pulse 5 % of a line long from
// `pulseStart`, black elsewhere, or reversed) as a raw sampler takes them:
// each sample is the line's level at its own fractional position, with the
// edges softened over a sample or two and noise of `sigma`.
std::vector<uint8_t> phasingLines(double pulseStart, int lines, double sigma, bool reversed = false, uint32_t seed = 1)
{
    const double line = dvd::kRawPerLine, width = 0.05 * line;
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, sigma > 0.0 ? sigma : 1.0);
    std::vector<uint8_t> raw(static_cast<size_t>(lines * line));
    for (size_t i = 0; i < raw.size(); ++i) {
        double p = std::fmod(static_cast<double>(i) - pulseStart, line);
        if (p < 0.0)
            p += line;
        // Distance inside the pulse (negative outside), softened over +-1 sample.
        double inside = std::min(p, width - p);
        if (p > width)
            inside = -std::min(p - width, line - p);
        double level = std::clamp(0.5 + inside / 2.0, 0.0, 1.0);
        if (reversed)
            level = 1.0 - level;
        raw[i] = static_cast<uint8_t>(
            std::clamp(std::lround(255.0 * level + (sigma > 0.0 ? noise(random) : 0.0)), 0L, 255L));
    }
    return raw;
}

std::optional<double> aligned(const std::vector<uint8_t> &raw, double maxShift)
{
    dvd::PhasingAligner aligner(dvd::kRawPerLine);
    aligner.begin(maxShift);
    std::optional<double> answer;
    for (size_t i = 0; i < raw.size(); i += 1000) { // in pieces, as pictures are written
        std::optional<double> got = aligner.add(raw.data() + i, std::min<size_t>(1000, raw.size() - i));
        if (got) {
            EXPECT_FALSE(answer) << "answers once";
            answer = got;
        }
    }
    EXPECT_EQ(aligner.folding(), raw.size() < dvd::PhasingAligner::kLines * dvd::kRawPerLine);
    return answer;
}

} // namespace

// The pulse's start, early or late, fractional, either polarity, clean and
// in heavy noise: the picture's start lies that far before the lines' start.
TEST(PhasingAligner, FindsWhereTheLinesBegin)
{
    for (double start : {0.0, 5.6, -5.6, 37.25, -118.4, 250.0})
        for (bool reversed : {false, true})
            for (double sigma : {0.0, 120.0}) {
                std::optional<double> shift =
                    aligned(phasingLines(start, dvd::PhasingAligner::kLines + 1, sigma, reversed), 300.0);
                ASSERT_TRUE(shift) << start << (reversed ? " reversed" : "") << ", noise " << sigma;
                EXPECT_NEAR(*shift, start, sigma > 0.0 ? 1.0 : 0.2)
                    << start << (reversed ? " reversed" : "") << ", noise " << sigma;
            }
}

// Nothing moves a picture whose lines show no phasing pulse, or one further
// off than its start can be wrong.
TEST(PhasingAligner, LeavesThePictureWhereNoPulseShowsOrTooFarOff)
{
    const int lines = dvd::PhasingAligner::kLines + 1;
    std::mt19937 random(3);
    std::uniform_int_distribution<int> grey(0, 255);
    std::vector<uint8_t> noise(static_cast<size_t>(lines * dvd::kRawPerLine));
    for (uint8_t &v : noise)
        v = static_cast<uint8_t>(grey(random));
    EXPECT_FALSE(aligned(noise, 300.0)) << "noise";

    // A picture: a bright stretch a pulse wide, but on a busy line.
    std::vector<uint8_t> picture = phasingLines(40.0, lines, 0.0);
    for (size_t i = 0; i < picture.size(); ++i)
        if (std::fmod(static_cast<double>(i), dvd::kRawPerLine) > 400.0)
            picture[i] = static_cast<uint8_t>((i / 37) % 2 ? 200 : 30);
    EXPECT_FALSE(aligned(picture, 300.0)) << "picture";

    EXPECT_FALSE(aligned(std::vector<uint8_t>(noise.size(), 0), 300.0)) << "black";
    EXPECT_FALSE(aligned(phasingLines(60.0, lines, 0.0), 40.0)) << "beyond the bound";
    EXPECT_FALSE(aligned(phasingLines(5.0, dvd::PhasingAligner::kLines - 1, 0.0), 40.0)) << "too few lines";

    dvd::PhasingAligner cancelled(dvd::kRawPerLine);
    cancelled.begin(300.0);
    cancelled.cancel();
    std::vector<uint8_t> pulses = phasingLines(10.0, lines, 0.0);
    EXPECT_FALSE(cancelled.add(pulses.data(), pulses.size()));
}
