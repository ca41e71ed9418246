#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "FrequencyAnalyzer.h"

namespace {

std::vector<int16_t> sine(double hz, double rate, double amplitude, size_t count)
{
    std::vector<int16_t> samples(count);
    for (size_t n = 0; n < count; ++n)
        samples[n] = static_cast<int16_t>(amplitude * 32767.0 * std::sin(2.0 * M_PI * hz * n / rate));
    return samples;
}

dvd::SpectrumRequest programRequest(int64_t points)
{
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
        double peakHz = 800.0 + 1800.0 * static_cast<double>(peak) / 245.0;
        EXPECT_NEAR(peakHz, 1900.0, 15.0) << rate;
        EXPECT_NEAR(out[static_cast<size_t>(peak)], 0.0, 2.0);
        EXPECT_LT(out[10], -40.0);
    }
}

TEST(FrequencyAnalyzer, WritesExactlyTheRequestedPointsWithinFloorAndCeiling)
{
    dvd::FrequencyAnalyzer analyzer;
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
    for (dvd::SpectrumRequest request : {dvd::SpectrumRequest{0, 800, 2600, -120, 0},
                                         {-5, 800, 2600, -120, 0},
                                         {1 << 20, 800, 2600, -120, 0},
                                         {4, 2600, 800, -120, 0},
                                         {4, -10, 800, -120, 0},
                                         {4, 800, 2600, 0, -120}})
        EXPECT_FALSE(analyzer.compute(request, out.data())) << request.points;
    EXPECT_FALSE(analyzer.compute(programRequest(4), nullptr));
    EXPECT_EQ(out[0], 7.0);
}
