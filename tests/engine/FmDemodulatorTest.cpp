#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <random>
#include <vector>

#include "EngineConstants.h"
#include "FaxSynth.h"
#include "FmDemodulator.h"
#include "ReferenceFax.h"

namespace {

// A tone with, optionally, noise at an SNR in a 3 kHz band.
std::vector<float> tone(double hz, double rate, double seconds, double snrDb = INFINITY)
{
    std::vector<float> audio(static_cast<size_t>(rate * seconds));
    std::mt19937 random(5);
    double sigma =
        std::isfinite(snrDb) ? 0.3 * std::sqrt(0.5 / std::pow(10.0, snrDb / 10.0) * rate / 2.0 / 3000.0) : 0.0;
    std::normal_distribution<double> noise(0.0, sigma > 0.0 ? sigma : 1.0);
    for (size_t n = 0; n < audio.size(); ++n)
        audio[n] = static_cast<float>(0.3 * std::sin(2.0 * M_PI * hz * static_cast<double>(n) / rate) +
                                      (sigma > 0.0 ? noise(random) : 0.0));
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
    return std::accumulate(luminance.begin() + luminance.size() / 2, luminance.end(), 0.0) /
        static_cast<double>(luminance.size() - luminance.size() / 2);
}

// Median luminance of the second half of the output: the mean of a noisy
// signal leans towards grey, as the discriminator's clicks are limited.
double medianLevel(dvd::FmDemodulator &demodulator, const std::vector<float> &audio)
{
    dvd::FmDemodulator::Output out;
    demodulator.process(audio.data(), audio.size(), out);
    std::vector<float> half(out.luminance.begin() + out.luminance.size() / 2, out.luminance.end());
    std::nth_element(half.begin(), half.begin() + half.size() / 2, half.end());
    return half[half.size() / 2];
}

std::vector<float> samplesOf(const std::vector<int16_t> &audio)
{
    std::vector<float> samples(audio.size());
    for (size_t i = 0; i < audio.size(); ++i)
        samples[i] = audio[i] / 32768.0f;
    return samples;
}

} // namespace

class FmDemodulatorRates : public testing::TestWithParam<double> { };

TEST_P(FmDemodulatorRates, MapsBlackGreyAndWhiteFrequencies)
{
    double rate = GetParam();
    for (auto [hz, expected] : {std::pair{1500.0, 0.0}, {1900.0, 0.5}, {2100.0, 0.75}, {2300.0, 1.0}}) {
        dvd::FmDemodulator demodulator(rate);
        EXPECT_NEAR(demodulatedLevel(demodulator, tone(hz, rate, 0.5)), expected, 0.01) << hz << " Hz at " << rate;
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, FmDemodulatorRates, testing::Values(8000.0, 11025.0, 22050.0, 44100.0, 48000.0));

// The output rate is the audio rate divided by a whole number, at least the
// raw rate, and exactly that many samples come out.
TEST(FmDemodulator, ProducesTheAudioRateDividedDownToTheRawRate)
{
    for (auto [rate, expected] : {std::pair{8000.0, 4000.0},
                                  {11025.0, 3675.0},
                                  {44100.0, 3675.0},
                                  {48000.0, 48000.0 / 13.0},
                                  {384000.0, 384000.0 / 104.0}}) {
        dvd::FmDemodulator demodulator(rate);
        EXPECT_DOUBLE_EQ(demodulator.outputRate(), expected) << rate;
        size_t produced = 0;
        demodulatedLevel(demodulator, tone(1900.0, rate, 2.0), &produced);
        EXPECT_NEAR(static_cast<double>(produced), 2.0 * expected, 1.0) << rate;
    }
}

// Only noise narrows the channel: a clean chart and clean 2-pixel stripes
// over the whole line keep the whole channel (fine detail is not noise), and
// so does a clean detailed chart whose carrier's phase jumps at every change
// of frequency (the envelope dips there) or that carries a large DC offset,
// while a noisy chart gets the narrow channel, averaging and a median, and
// the same phase jumps in noise at 12 dB a narrower channel.
TEST(FmDemodulator, NarrowsTheChannelForNoiseAndNeverForDetail)
{
    faxsynth::Picture chart = faxsynth::testChart(1810, 30);
    faxsynth::Picture stripes = chart;
    faxsynth::drawStripes(stripes, 0, 1810, 0, 30);
    const faxsynth::Picture detailed = faxsynth::detailedChart(1810, 30);
    struct Case {
        const char *name;
        const faxsynth::Picture &picture;
        double snrDb;
        bool narrowed;
        std::optional<faxsynth::EncoderStyle> secondEncoder;
    };
    for (const Case &c :
         {Case{"clean chart", chart, INFINITY, false, std::nullopt},
          Case{"clean stripes", stripes, INFINITY, false, std::nullopt},
          Case{"stripes at 30 dB", stripes, 30.0, false, std::nullopt},
          Case{"chart at 0 dB", chart, 0.0, true, std::nullopt},
          Case{"clean phase jumps", detailed, INFINITY, false, faxsynth::EncoderStyle{.phaseJumps = true}},
          Case{"clean DC offset", detailed, INFINITY, false, faxsynth::EncoderStyle{.dcOffset = 0.25}},
          Case{"phase jumps at 12 dB", detailed, 12.0, true, faxsynth::EncoderStyle{.phaseJumps = true}}}) {
        faxsynth::FaxParams params;
        params.snrDb = c.snrDb;
        params.startSeconds = 0.0;
        params.phasingLines = 0;
        std::vector<float> samples =
            samplesOf(c.secondEncoder ? faxsynth::encodeIndependently(c.picture, params, *c.secondEncoder)
                                      : faxsynth::synthesizeFax(c.picture, params));
        dvd::FmDemodulator demodulator(params.sampleRate);
        dvd::FmDemodulator::Output out;
        demodulator.process(samples.data(), samples.size() / 2, out); // inside the picture
        const dvd::NoiseAdaptation &a = demodulator.adaptation();
        if (c.narrowed && c.secondEncoder) {
            EXPECT_LT(a.bandwidthHz, dvd::NoiseAdaptation::kFullBandwidthHz) << c.name;
        } else if (c.narrowed) {
            EXPECT_LE(a.bandwidthHz, 600.0) << c.name;
            EXPECT_GE(a.halfWidth, 0.8) << c.name;
            EXPECT_EQ(a.medianHalf, dvd::NoiseAdaptation::kMaxMedianHalf) << c.name;
        } else {
            EXPECT_EQ(a.bandwidthHz, dvd::NoiseAdaptation::kFullBandwidthHz) << c.name;
            EXPECT_EQ(a.halfWidth, 0.0) << c.name;
            EXPECT_EQ(a.medianHalf, 0) << c.name;
        }
    }
}

// A weak signal mistuned by -150 Hz: black lies at 1350 Hz, outside the
// narrowed channel unless the channel is centred on the signal. Centring keeps
// the luminance near where the signal puts it (the narrowed channel's edge,
// 100 Hz beyond black, still pulls a little towards grey).
TEST(FmDemodulator, CentringTheNarrowedChannelKeepsAMistunedSignal)
{
    const double rate = 11025.0;
    const double expected = -150.0 / dvd::kShiftHz; // black, 150 Hz low
    std::vector<float> weakBlack = tone(1350.0, rate, 4.0, 2.0);
    dvd::FmDemodulator centred(rate);
    centred.setMistuning(-150.0);
    dvd::FmDemodulator uncentred(rate);
    double centredLevel = medianLevel(centred, weakBlack);
    double uncentredLevel = medianLevel(uncentred, weakBlack);
    EXPECT_NEAR(centredLevel, expected, 0.06);
    EXPECT_GT(std::fabs(uncentredLevel - expected), std::fabs(centredLevel - expected) + 0.08);

    dvd::FmDemodulator clean(rate);
    clean.setMistuning(-150.0);
    EXPECT_NEAR(demodulatedLevel(clean, tone(1900.0, rate, 0.5)), 0.5, 0.01) << "centring moves no luminance";
}

namespace {

// A tone of `luminance` that fades 20 dB down after its first second, with,
// in the trough, static crashes: bursts of 30 samples of noise at 8 times the
// unfaded tone's rms, every 0.2 s.
std::vector<float> crashesInAFade(double luminance, double rate)
{
    std::vector<float> audio = tone(dvd::kBlackHz + luminance * dvd::kShiftHz, rate, 3.0);
    std::mt19937 random(9);
    std::normal_distribution<double> burst(0.0, 8.0 * 0.3 / std::sqrt(2.0));
    for (size_t n = static_cast<size_t>(rate); n < audio.size(); ++n)
        audio[n] *= 0.1f;
    for (double at = 1.3; at < 2.9; at += 0.2)
        for (auto n = static_cast<size_t>(at * rate); n < static_cast<size_t>(at * rate) + 30; ++n)
            audio[n] += static_cast<float>(burst(random));
    return audio;
}

} // namespace

// A crash in the trough of a fade is hundreds of times the signal: it may
// spoil the samples it hits and those the channel's filter spreads it over
// (about two milliseconds), but no more (the discriminator swung to
// its limits for as long again, and a trellis or a gain learnt from the
// channel lost the signal for a long while after).
TEST(FmDemodulator, AStaticCrashInAFadeSpoilsOnlyTheSamplesNearIt)
{
    for (double rate : {11025.0, 48000.0}) {
        dvd::FmDemodulator demodulator(rate);
        dvd::FmDemodulator::Output out;
        const std::vector<float> audio = crashesInAFade(0.75, rate);
        demodulator.process(audio.data(), audio.size(), out);
        // In the trough, the output samples more than a fifth of the scale off.
        const auto first = static_cast<size_t>(1.2 * demodulator.outputRate());
        int spoilt = 0;
        for (size_t n = first; n < out.luminance.size(); ++n)
            spoilt += std::fabs(out.luminance[n] - 0.75f) > 0.2f ? 1 : 0;
        const double nearCrash = (30.0 / rate + 0.002) * demodulator.outputRate();
        EXPECT_LE(spoilt, static_cast<int>(8 * nearCrash)) << rate << " Hz";
    }
}

// Static crashes (bursts of 30 samples at 8 times the unfaded signal's rms,
// five a second, at random) leave the noise the demodulator measures as it
// is without them: the gaps the blanker cuts are no noise. On a steady
// signal and in a fade's trough (20 dB down), at ratios around where the
// decoder changes its ways, the reading with crashes keeps to the reading
// without, step by step, and leans neither way on the whole.
TEST(FmDemodulator, MeasuresTheNoiseBesideStaticCrashesAsWithout)
{
    constexpr double kRate = 11025.0;
    constexpr size_t kPiece = 512;
    struct Case {
        double snrDb;
        float level;       // of the signal and its noise, against the crashes
        double farthestDb; // from the reading without, at any step
    };
    for (const Case &c : {Case{2.0, 1.0f, 1.2}, Case{6.0, 1.0f, 0.6}, Case{16.0, 1.0f, 0.6}, Case{0.0, 0.1f, 1.8},
                          Case{6.0, 0.1f, 0.6}}) {
        std::vector<float> clean = tone(dvd::kBlackHz + 0.3 * dvd::kShiftHz, kRate, 6.0, c.snrDb);
        for (float &sample : clean)
            sample *= c.level;
        std::vector<float> crashed = clean;
        std::mt19937 random(11);
        std::exponential_distribution<double> gap(5.0);
        std::normal_distribution<double> burst(0.0, 8.0 * 0.3 / std::sqrt(2.0));
        for (double at = gap(random); at < 5.9; at += gap(random))
            for (auto n = static_cast<size_t>(at * kRate); n < static_cast<size_t>(at * kRate) + 30; ++n)
                crashed[n] += static_cast<float>(burst(random));
        dvd::FmDemodulator withCrashes(kRate), without(kRate);
        dvd::FmDemodulator::Output out;
        double farthest = 0.0, sum = 0.0;
        int steps = 0;
        for (size_t at = 0; at < clean.size(); at += kPiece) {
            const size_t count = std::min(kPiece, clean.size() - at);
            withCrashes.process(crashed.data() + at, count, out);
            without.process(clean.data() + at, count, out);
            out.clear();
            if (at < static_cast<size_t>(kRate)) // the first stretches, with or without
                continue;
            const double difference = withCrashes.signalToNoiseDb() - without.signalToNoiseDb();
            farthest = std::max(farthest, std::fabs(difference));
            sum += difference;
            ++steps;
        }
        EXPECT_LE(farthest, c.farthestDb) << c.snrDb << " dB, level " << c.level;
        EXPECT_NEAR(sum / steps, 0.0, 0.12) << c.snrDb << " dB, level " << c.level;
    }
}

// A rise of the signal is no crash, however steep: a tone that comes up
// 20 dB at another frequency is followed there within milliseconds.
TEST(FmDemodulator, FollowsASignalThatRisesSteeply)
{
    constexpr double kRate = 11025.0;
    dvd::FmDemodulator demodulator(kRate);
    std::vector<float> audio = tone(dvd::kBlackHz, kRate, 1.0);
    for (float &sample : audio)
        sample *= 0.1f;
    const std::vector<float> white = tone(dvd::kWhiteHz, kRate, 1.0);
    audio.insert(audio.end(), white.begin(), white.end());
    dvd::FmDemodulator::Output out;
    demodulator.process(audio.data(), audio.size(), out);
    const auto risen = static_cast<size_t>((1.0 + 0.015) * demodulator.outputRate() + demodulator.delay());
    for (size_t n = risen; n < out.luminance.size(); ++n)
        ASSERT_NEAR(out.luminance[n], 1.0f, 0.1f) << n - risen << " samples after";
}
