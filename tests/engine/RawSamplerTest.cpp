#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EngineConstants.h"
#include "RawSampler.h"

namespace {

// Raw bytes for the whole of a luminance stream, from a picture beginning at `first`.
std::vector<uint8_t> sample(dvd::RawSampler &sampler, const std::vector<float> &luminance, double first,
                            float bias = 0.0f)
{
    std::vector<uint8_t> raw;
    sampler.beginPicture(first);
    sampler.produce(luminance.data(), 0, luminance.size(), static_cast<int64_t>(luminance.size()), bias, raw);
    return raw;
}

} // namespace

// Each raw sample is taken where it lies in the stream: a ramp read back at
// the raw rate of each line rate, from several demodulator rates.
TEST(RawSampler, TakesEachRawSampleAtItsPositionAtEitherLineRate)
{
    for (double rate : {3675.0, 3692.3, 4000.0, 5512.5})
        for (int lpm : {120, 60}) {
            dvd::RawSampler sampler(rate, dvd::RawSampler::decimationForLpm(lpm));
            std::vector<float> ramp(20000);
            for (size_t n = 0; n < ramp.size(); ++n)
                ramp[n] = static_cast<float>(n) / 20000.0f;
            std::vector<uint8_t> raw = sample(sampler, ramp, 100.5);
            double step = rate / (dvd::kRawRate * lpm / 120.0);
            EXPECT_NEAR(static_cast<double>(raw.size()), (20000.0 - 100.5) / step, 1.0) << rate << " " << lpm;
            for (size_t k : {size_t{10}, raw.size() / 2, raw.size() - 40})
                EXPECT_NEAR(raw[k], (100.5 + static_cast<double>(k) * step) / 20000.0 * 255.0, 1.0)
                    << rate << " Hz, " << lpm << " lpm, raw sample " << k;
        }
}

// Fine detail at 120 lines a minute (2-pixel stripes, about 905 Hz) passes
// the interpolation whole; at 60 lines a minute detail beyond the raw rate
// must not fold back as false detail.
TEST(RawSampler, KeepsDetailTheRawRateHoldsAndNoMore)
{
    const double rate = 3692.3;
    for (auto [lpm, hz, lowest, highest] : {std::tuple{120, 905.0, 240, 255}, std::tuple{60, 1300.0, 0, 20}}) {
        std::vector<float> stripes(8000);
        for (size_t n = 0; n < stripes.size(); ++n)
            stripes[n] = 0.5f + 0.5f * static_cast<float>(std::sin(2.0 * M_PI * hz * static_cast<double>(n) / rate));
        dvd::RawSampler sampler(rate, dvd::RawSampler::decimationForLpm(lpm));
        std::vector<uint8_t> raw = sample(sampler, stripes, 0.0);
        auto [low, high] = std::minmax_element(raw.begin() + 50, raw.end() - 50);
        EXPECT_GE(*high - *low, lowest) << lpm;
        EXPECT_LE(*high - *low, highest) << lpm;
    }
}

TEST(RawSampler, SubtractsBiasAndClampsToBytes)
{
    dvd::RawSampler sampler(3675.0, 1);
    std::vector<uint8_t> raw = sample(sampler, std::vector<float>(100, 0.6f), 0.0, 0.1f);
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
