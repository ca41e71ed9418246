#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "EngineConstants.h"
#include "FaxSynth.h"
#include "FmDemodulator.h"

namespace {

std::vector<float> tone(double hz, double rate, double seconds)
{
    std::vector<float> audio(static_cast<size_t>(rate * seconds));
    for (size_t n = 0; n < audio.size(); ++n)
        audio[n] = 0.3f * static_cast<float>(std::sin(2.0 * M_PI * hz * static_cast<double>(n) / rate));
    return audio;
}

// Mean luminance of the second half of the output (after the filters settle).
double demodulatedLevel(dvd::FmDemodulator &demodulator, const std::vector<float> &audio, size_t *produced = nullptr)
{
    dvd::FmDemodulator::Output out;
    demodulator.process(audio.data(), audio.size(), out);
    const std::vector<float> &luminance = out.luminance;
    if (produced)
        *produced = luminance.size();
    EXPECT_EQ(luminance.size(), out.baseband.size());
    EXPECT_EQ(luminance.size(), out.wideLuminance.size());
    return std::accumulate(luminance.begin() + luminance.size() / 2, luminance.end(), 0.0) /
        static_cast<double>(luminance.size() - luminance.size() / 2);
}

} // namespace

class FmDemodulatorRates : public testing::TestWithParam<double> { };

TEST_P(FmDemodulatorRates, MapsBlackGreyAndWhiteFrequencies)
{
    double rate = GetParam();
    for (auto [hz, expected] : {std::pair{1500.0, 0.0}, {1900.0, 0.5}, {2100.0, 0.75}, {2300.0, 1.0}}) {
        dvd::FmDemodulator demodulator(rate, dvd::kWorkingRate);
        EXPECT_NEAR(demodulatedLevel(demodulator, tone(hz, rate, 0.5)), expected, 0.01) << hz << " Hz at " << rate;
    }
}

TEST_P(FmDemodulatorRates, ProducesTheWorkingRate)
{
    double rate = GetParam();
    dvd::FmDemodulator demodulator(rate, dvd::kWorkingRate);
    size_t produced = 0;
    demodulatedLevel(demodulator, tone(1900.0, rate, 2.0), &produced);
    EXPECT_NEAR(static_cast<double>(produced), 2.0 * dvd::kWorkingRate, 20.0);
}

INSTANTIATE_TEST_SUITE_P(Rates, FmDemodulatorRates, testing::Values(8000.0, 11025.0, 44100.0, 48000.0));

TEST(FmDemodulator, TuningOffsetCorrectsAMistunedReceiver)
{
    dvd::FmDemodulator demodulator(11025.0, dvd::kWorkingRate);
    demodulator.setTuningOffset(40.0);
    EXPECT_NEAR(demodulatedLevel(demodulator, tone(1940.0, 11025.0, 0.5)), 0.5, 0.01);
}

TEST(FmDemodulator, LeansOnTheNarrowChannelOnlyWhenTheSignalIsNoisy)
{
    faxsynth::Picture picture = faxsynth::testChart(1810, 30);
    for (auto [snr, wide] : {std::pair{INFINITY, true}, {0.0, false}}) {
        faxsynth::FaxParams params;
        params.snrDb = snr;
        params.startSeconds = 0.0;
        params.phasingLines = 0;
        std::vector<int16_t> audio = faxsynth::synthesizeFax(picture, params);
        std::vector<float> samples(audio.begin(), audio.end());
        dvd::FmDemodulator demodulator(params.sampleRate, dvd::kWorkingRate);
        dvd::FmDemodulator::Output out;
        size_t middle = samples.size() / 2; // inside the picture
        demodulator.process(samples.data(), middle, out);
        if (wide)
            EXPECT_GT(demodulator.wideShare(), 0.9);
        else
            EXPECT_LT(demodulator.wideShare(), 0.1);
    }
}
