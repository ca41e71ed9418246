/*
 * Tests dvd::FrequencyAnalyzer, which takes int16 audio through append together with its sample
 * rate and, on compute, writes the requested number of dB levels spaced evenly across a frequency
 * range into the caller's array. The tests check that a tone peaks at its own frequency near 0 dB,
 * that silence lands on the floor, that unusable requests are refused and leave the output
 * untouched, and that window levels and leakage hold while one analyser changes rate.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "FrequencyAnalyzer.h"

namespace {

// Amplitude 1.0 gives a peak of 32767, and sample n has phase 2π·hz·n/rate.
std::vector<int16_t> sine(double hz, double rate, double amplitude, size_t count)
{
    std::vector<int16_t> samples(count);
    for (size_t n = 0; n < count; ++n)
        samples[n] = static_cast<int16_t>(amplitude * 32767.0 * std::sin(2.0 * M_PI * hz * n / rate));
    return samples;
}

dvd::SpectrumRequest programRequest(int64_t points)
{
    // The tests read these fields as points, low and high edges in Hz, then floor and ceiling in
    // dB.
    return {points, 800.0, 2600.0, -120.0, 0.0};
}

} // namespace

TEST(FrequencyAnalyzer, PeaksAtTheToneWithFullScaleNearZeroDb)
{
    for (double rate : {11025.0, 48000.0}) {
        dvd::FrequencyAnalyzer analyzer;
        std::vector<int16_t> tone = sine(1900.0, rate, 1.0, 20000);
        analyzer.append(tone.data(), tone.size(), rate);
        std::vector<double> out(246);
        ASSERT_TRUE(analyzer.compute(programRequest(246), out.data()));
        auto peak = std::max_element(out.begin(), out.end()) - out.begin();
        // The 246 points are 1800/245 Hz apart, so index 150, for example, reads 800 +
        // 1800·150/245 ≈ 1902 Hz.
        double peakHz = 800.0 + 1800.0 * static_cast<double>(peak) / 245.0;
        EXPECT_NEAR(peakHz, 1900.0, 15.0) << rate;
        EXPECT_NEAR(out[static_cast<size_t>(peak)], 0.0, 2.0);
        // Index 10 is about 873 Hz, roughly 1 kHz below the tone.
        EXPECT_LT(out[10], -40.0);
    }
}

TEST(FrequencyAnalyzer, WritesExactlyTheRequestedPointsWithinFloorAndCeiling)
{
    dvd::FrequencyAnalyzer analyzer;
    // The marker 12345 in all 20 slots shows that compute writes only the 10 points it was asked
    // for.
    std::vector<double> out(20, 12345.0);
    ASSERT_TRUE(analyzer.compute({10, 800.0, 2600.0, -90.0, -10.0}, out.data()));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(out[i], -90.0) << "silence sits on the floor";
    for (int i = 10; i < 20; ++i)
        EXPECT_EQ(out[i], 12345.0);
}

TEST(FrequencyAnalyzer, RefusesUnusableRequests)
{
    dvd::FrequencyAnalyzer analyzer;
    std::vector<double> out(8, 7.0);
    // Zero, negative and 1<<20 points, low above high, a negative low edge, and floor above
    // ceiling must each be refused.
    for (dvd::SpectrumRequest request : {dvd::SpectrumRequest{0, 800, 2600, -120, 0},
                                         {-5, 800, 2600, -120, 0},
                                         {1 << 20, 800, 2600, -120, 0},
                                         {4, 2600, 800, -120, 0},
                                         {4, -10, 800, -120, 0},
                                         {4, 800, 2600, 0, -120}})
        EXPECT_FALSE(analyzer.compute(request, out.data())) << request.points;
    EXPECT_FALSE(analyzer.compute(programRequest(4), nullptr));
    // After a refusal, the array still holds what it held before.
    EXPECT_EQ(out[0], 7.0);
}

// Levels through the window: a full-scale tone and one 40 dB below, each on a
// bin, read 0 and -40 dB, and 150 Hz from either the window's sidelobes are far
// down (an unwindowed or wrongly windowed transform leaks some 50 dB more).
// One analyser goes through rate changes, so its window must follow the
// transform's length each time.
TEST(FrequencyAnalyzer, WindowKeepsLevelsAndLeakageAcrossRateChanges)
{
    dvd::FrequencyAnalyzer analyzer;
    for (double rate : {11025.0, 48000.0, 11025.0, 8000.0, 48000.0}) {
        const double binHz = rate / static_cast<double>(dvd::FrequencyAnalyzer::fftLengthFor(rate));
        // Rounding to a multiple of the bin spacing puts each tone exactly on a bin.
        const double strongHz = std::round(1200.0 / binHz) * binHz;
        const double weakHz = std::round(2200.0 / binHz) * binHz;
        std::vector<int16_t> strong = sine(strongHz, rate, 1.0, 30000);
        std::vector<int16_t> weak = sine(weakHz, rate, 0.01, 30000);
        // The strong tone is scaled by 0.99 so that the sum of the two peaks stays within 1.0 of
        // full scale.
        for (size_t n = 0; n < strong.size(); ++n)
            strong[n] = static_cast<int16_t>(std::clamp(0.99 * strong[n] + weak[n], -32768.0, 32767.0));
        analyzer.append(strong.data(), strong.size(), rate);
        std::vector<double> out(1801); // 1 Hz apart, 800 to 2600 Hz
        ASSERT_TRUE(analyzer.compute(programRequest(1801), out.data()));
        // Points are 1 Hz apart from 800, so 1200 Hz, for example, reads index 400.
        auto at = [&](double hz) { return out[static_cast<size_t>(std::lround(hz - 800.0))]; };
        // 20·log10(0.99) is about −0.087 dB.
        EXPECT_NEAR(at(strongHz), 20.0 * std::log10(0.99), 0.1) << rate;
        EXPECT_NEAR(at(weakHz), -40.0, 0.2) << rate;
        for (double hz : {strongHz - 150.0, strongHz + 150.0, weakHz - 150.0, weakHz + 150.0})
            EXPECT_LT(at(hz), -85.0) << rate << " Hz audio, " << hz << " Hz";
    }
}
