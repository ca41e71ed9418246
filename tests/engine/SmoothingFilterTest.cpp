/*
 * Checks that smoothingTaps scales a shape's tap count with the sample rate and makes its taps sum
 * to one, that SmoothingFilter passes a steady level through, and which shapes isValid accepts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "SmoothingFilter.h"

using dvd::SmoothingShape;

TEST(SmoothingFilter, DefaultShapeIsTwentyFourTapsAt48kHz)
{
    std::vector<float> taps = dvd::smoothingTaps(SmoothingShape{}, 48000.0);
    ASSERT_EQ(taps.size(), 24u);
    EXPECT_NEAR(std::accumulate(taps.begin(), taps.end(), 0.0), 1.0, 1e-5);
    // Each tap is exp(-decay) times the one before it, so tap 23 over tap 0 is exp(-0.69), about
    // 0.50.
    EXPECT_NEAR(taps[23] / taps[0], std::exp(-0.03 * 23), 1e-4);
}

TEST(SmoothingFilter, KeepsItsDurationAtOtherRatesWithAtLeastOneTap)
{
    // At a quarter of 48 kHz, the 24 taps shrink to 24 × 12000 / 48000 = 6.
    EXPECT_EQ(dvd::smoothingTaps(SmoothingShape{24, 0.03}, 12000.0).size(), 6u);
    // One tap would scale to 0.25 and is kept at one.
    EXPECT_EQ(dvd::smoothingTaps(SmoothingShape{1, 1.0}, 12000.0).size(), 1u);
}

TEST(SmoothingFilter, PassesSteadyLevelsUnchanged)
{
    dvd::SmoothingFilter filter(SmoothingShape{10, 0.2}, 7350.0);
    std::vector<float> samples(100, 0.7f);
    filter.process(samples.data(), samples.size());
    EXPECT_NEAR(samples.back(), 0.7f, 1e-5);
}

TEST(SmoothingFilter, AcceptsOnlyTheDocumentedRanges)
{
    struct Case {
        int length;
        double decay;
        bool valid;
    };
    for (Case c : {Case{1, 0.01, true},
                   {24, 1.0, true},
                   {0, 0.03, false},
                   {25, 0.03, false},
                   {24, 0.009, false},
                   {24, 1.01, false},
                   {24, std::nan(""), false}})
        EXPECT_EQ((SmoothingShape{c.length, c.decay}.isValid()), c.valid) << c.length << " " << c.decay;
}
