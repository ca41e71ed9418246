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
    dvd::RawSampler::View view;
    view.luminance = luminance.data();
    view.size = luminance.size();
    sampler.produce(view, static_cast<int64_t>(luminance.size()), bias, raw);
    return raw;
}

} // namespace

// Each raw sample is taken in the middle of the column that shows it, at the
// nominal slant and at one a user set for lines 15 % long (where the painter
// shows raw sample k in column ceil(k / slant)), at the raw rate of either
// line rate, from several demodulator rates: a ramp rising a byte a sample
// reads that place back to a fraction of a sample. (At another slant than
// the nominal the columns were those of nominal lines, which the painter did
// not show: a thin line fell between them every few rows, grey and broken.)
TEST(RawSampler, TakesEachRawSampleInTheMiddleOfItsColumnAtEitherLineRate)
{
    for (double slant : {dvd::kRawPerColumn, 1.15 * dvd::kRawPerColumn})
        for (double rate : {3675.0, 3692.3, 4000.0, 5512.5})
            for (int lpm : {120, 60}) {
                const double step = rate / (dvd::kRawRate * lpm / 120.0);
                for (size_t k : {size_t{10}, size_t{66}, size_t{67}, size_t{4321}}) {
                    double column = std::ceil(static_cast<double>(k) / slant - 1e-9);
                    double middle = 100.5 + (column + 0.5) * slant * step;
                    std::vector<float> ramp(20000);
                    for (size_t n = 0; n < ramp.size(); ++n)
                        ramp[n] = static_cast<float>((128.0 + static_cast<double>(n) - middle) / 255.0);
                    dvd::RawSampler sampler(rate, dvd::RawSampler::decimationForLpm(lpm));
                    sampler.setRawPerColumn(slant);
                    std::vector<uint8_t> raw = sample(sampler, ramp, 100.5);
                    ASSERT_GT(raw.size(), k);
                    EXPECT_NEAR(static_cast<double>(raw.size()), (20000.0 - 100.5) / step, 2.0) << rate << " " << lpm;
                    EXPECT_EQ(raw[k], 128)
                        << "slant " << slant << ", " << rate << " Hz, " << lpm << " lpm, raw sample " << k;
                }
            }
}

// Fine detail at 120 lines a minute (2-pixel stripes, about 905 Hz) passes
// the interpolation whole: each raw sample holds the stripes' level in the
// middle of the column that shows it. At 60 lines a minute detail beyond the
// raw rate must not fold back as false detail.
TEST(RawSampler, KeepsDetailTheRawRateHoldsAndNoMore)
{
    const double rate = 3692.3;
    for (auto [lpm, hz] : {std::pair{120, 905.0}, std::pair{60, 1300.0}}) {
        auto level = [hz = hz, rate](double n) { return 0.5 + 0.5 * std::sin(2.0 * M_PI * hz * n / rate); };
        std::vector<float> stripes(8000);
        for (size_t n = 0; n < stripes.size(); ++n)
            stripes[n] = static_cast<float>(level(static_cast<double>(n)));
        dvd::RawSampler sampler(rate, dvd::RawSampler::decimationForLpm(lpm));
        std::vector<uint8_t> raw = sample(sampler, stripes, 0.0);
        if (lpm == 60) {
            auto [low, high] = std::minmax_element(raw.begin() + 50, raw.end() - 50);
            EXPECT_LE(*high - *low, 20);
            continue;
        }
        for (size_t k = 50; k + 50 < raw.size(); ++k) {
            double column = std::ceil(static_cast<double>(k) / dvd::kRawPerColumn - 1e-9);
            double middle = (column + 0.5) * dvd::kRawPerColumn * sampler.step();
            ASSERT_NEAR(raw[k], 255.0 * level(middle), 6.0) << "raw sample " << k;
        }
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
