#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "RawSampler.h"

TEST(RawSampler, DecimatesByLineRateAndKeepsLevels)
{
    for (auto [lpm, factor] : {std::pair{120, 1u}, {60, 2u}}) {
        unsigned decimation = dvd::RawSampler::decimationForLpm(lpm);
        ASSERT_EQ(decimation, factor);
        dvd::RawSampler sampler(decimation);
        std::vector<float> luminance(400, 0.5f);
        sampler.filter(luminance.data(), luminance.size());
        std::vector<uint8_t> raw;
        sampler.process(luminance.data(), 399, 0.0f, raw);
        sampler.process(luminance.data() + 399, 1, 0.0f, raw);
        ASSERT_EQ(raw.size(), 400u / factor);
        EXPECT_NEAR(raw.back(), 128, 1);
    }
}

// A picture's first raw byte is the first sample handed over after it
// began, and the low-pass delays an edge by exactly its stated delay.
TEST(RawSampler, PicturesStartOnTheirFirstSampleAndTheDelayIsKnown)
{
    dvd::RawSampler sampler(2);
    std::vector<float> step(200, 0.0f);
    std::fill(step.begin() + 100, step.end(), 1.0f);
    sampler.filter(step.data(), step.size());
    EXPECT_LT(step[100 + sampler.delay() - 1], 0.5f);
    EXPECT_GT(step[100 + sampler.delay()], 0.5f);
    std::vector<uint8_t> raw;
    sampler.process(step.data(), 3, 0.0f, raw);
    sampler.beginPicture();
    sampler.process(step.data() + 150, 4, 0.0f, raw);
    EXPECT_EQ(raw.size(), 4u);
    EXPECT_EQ(raw[2], 255); // step[150]
}

TEST(RawSampler, SubtractsBiasAndClampsToBytes)
{
    dvd::RawSampler sampler(2);
    std::vector<float> luminance(100, 0.6f);
    std::vector<uint8_t> raw;
    sampler.process(luminance.data(), luminance.size(), 0.1f, raw);
    EXPECT_NEAR(raw.back(), 128, 1);
    EXPECT_EQ(dvd::luminanceByte(-3.0f), 0);
    EXPECT_EQ(dvd::luminanceByte(7.0f), 255);
    EXPECT_EQ(dvd::luminanceByte(std::nanf("")), 0);
}

TEST(RawSampler, SupportsOnlySixtyAndHundredTwentyLinesAMinute)
{
    for (int64_t lpm : {0, 90, -120, 240})
        EXPECT_EQ(dvd::RawSampler::decimationForLpm(lpm), 0u) << lpm;
}
