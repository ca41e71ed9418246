#include "apt/AptDecoder.h"
#include "AptSignalSynth.h"
#include "FaxSynth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using aptsynth::Options;

struct Decoded {
    std::vector<std::vector<uint8_t>> lines;
    aptsynth::Evaluation evaluation;
};

// Feeds the signal in half-second blocks and ends the recording; `beforeBlock`
// runs before each block with the block's start time in seconds.
Decoded decode(const Options &options, const std::function<void(apt::AptDecoder &, double)> &beforeBlock = {})
{
    const aptsynth::Signal signal(options);
    const std::vector<float> samples = signal.samples();
    Decoded result;
    apt::AptDecoder decoder(
        [&result](const uint8_t *columns) { result.lines.emplace_back(columns, columns + apt::kColumns); });
    const size_t block = size_t(options.sampleRate / 2);
    for (size_t i = 0; i < samples.size(); i += block) {
        if (beforeBlock)
            beforeBlock(decoder, double(i) / options.sampleRate);
        decoder.process(samples.data() + i, std::min(block, samples.size() - i), options.sampleRate);
    }
    decoder.finish();
    result.evaluation = aptsynth::evaluate(signal, result.lines);
    return result;
}

class AptDecoderRate : public testing::TestWithParam<double> { };

TEST_P(AptDecoderRate, CleanSignalGivesStraightAlignedChannels)
{
    Options options;
    options.sampleRate = GetParam();
    options.lines = 40;
    const Decoded decoded = decode(options);
    const aptsynth::Evaluation &e = decoded.evaluation;
    // One row per whole line of the recording, which begins inside line 0:
    // the first whole line first, the last one too.
    EXPECT_EQ(decoded.lines.size(), size_t(options.lines - 1));
    EXPECT_EQ(e.firstLine, 1);
    ASSERT_GT(e.lines, 30);
    EXPECT_EQ(e.alignedLines, e.lines);
    EXPECT_LT(e.worstShift, 0.5);
    EXPECT_GT(e.correlationA, 0.97);
    EXPECT_GT(e.correlationB, 0.97);
}

INSTANTIATE_TEST_SUITE_P(SampleRates, AptDecoderRate, testing::Values(8000.0, 11025.0, 22050.0, 44100.0, 48000.0));

// In noise too, every whole line of a recording is painted once, from the
// first whole line (nothing before it, which the sync search crosses) to the
// last, wherever in a line the recording begins.
TEST(AptDecoderRows, EveryWholeLineIsPaintedOnceFromTheFirst)
{
    struct Case {
        double snr;
        double startWord;
        uint32_t seed;
        double rate;
    };
    for (const Case &c : {Case{10.0, 500.0, 1, 11025.0}, Case{10.0, 1900.0, 2, 48000.0}, Case{3.0, 500.0, 1, 11025.0},
                          Case{3.0, 500.0, 2, 11025.0}, Case{3.0, 1200.0, 3, 11025.0}, Case{3.0, 40.0, 4, 11025.0},
                          Case{3.0, 1850.0, 37, 11025.0}}) {
        Options options;
        options.lines = 24;
        options.snrDb = c.snr;
        options.startWord = c.startWord;
        options.seed = c.seed;
        options.sampleRate = c.rate;
        options.subcarrierOffsetHz = 30.0;
        const Decoded decoded = decode(options);
        EXPECT_EQ(decoded.lines.size(), size_t(options.lines - 1)) << c.snr << " dB, seed " << c.seed;
        EXPECT_EQ(decoded.evaluation.firstLine, 1) << c.snr << " dB, seed " << c.seed;
        EXPECT_EQ(decoded.evaluation.alignedLines, decoded.evaluation.lines) << c.snr << " dB, seed " << c.seed;
    }
}

class AptDecoderClockError : public testing::TestWithParam<double> { };

// Sample clock errors up to +-3000 ppm, clean and in noise with mistuning:
// every line lies where it belongs and the noise filter keeps the picture
// close to its source.
TEST_P(AptDecoderClockError, SignalStaysAligned)
{
    for (auto [snr, correlation] : {std::pair{double(INFINITY), 0.99}, {10.0, 0.97}, {3.0, 0.93}}) {
        Options options;
        options.lines = 80;
        options.snrDb = snr;
        options.clockErrorPpm = GetParam();
        options.subcarrierOffsetHz = -40.0;
        options.seed = 7;
        const aptsynth::Evaluation e = decode(options).evaluation;
        ASSERT_GT(e.lines, 70) << snr << " dB";
        EXPECT_GE(e.placedLines, e.lines * 99 / 100) << snr << " dB";
        EXPECT_GE(e.alignedLines, e.lines * 97 / 100) << snr << " dB";
        EXPECT_LT(e.worstShift, 1.0) << snr << " dB";
        EXPECT_GT(e.correlationA, correlation) << snr << " dB";
        EXPECT_GT(e.correlationB, correlation) << snr << " dB";
    }
}

INSTANTIATE_TEST_SUITE_P(Ppm, AptDecoderClockError,
                         testing::Values(-3000.0, -1500.0, -500.0, 0.0, 500.0, 1500.0, 3000.0));

// A frame shaped like a real pass, whose sync pulses lie well inside its
// range (0.12 to 0.85) and whose dark sea reaches pure black: the picture
// maps linearly onto 0..255, clean clipped no more than its source, and the
// wedges keep their levels and their order; in noise, which spreads the
// darkest and brightest areas, the wedges keep their contrast (the
// telemetry gives black and white).
TEST(AptDecoderLevels, FrameComesOutLinearAndUnclipped)
{
    for (double snr : {double(INFINITY), 10.0}) {
        Options options;
        options.scene = aptsynth::Scene::Frame;
        options.lines = 208; // wedges 1 to 9 twice
        options.snrDb = snr;
        options.subcarrierOffsetHz = 25.0;
        const aptsynth::Evaluation e = decode(options).evaluation;
        ASSERT_GT(e.lines, 200) << snr << " dB";
        for (size_t w = 1; w < 8; ++w)
            EXPECT_GT(e.wedges[w], e.wedges[w - 1] + 15.0) << snr << " dB, wedge " << w + 1;
        EXPECT_LT(e.wedges[8] + 15.0, e.wedges[0]) << snr << " dB, wedge 9";
        EXPECT_GT(e.wedgeGain, std::isfinite(snr) ? 0.95 : 0.9) << snr << " dB";
        EXPECT_LT(e.wedgeGain, 1.05) << snr << " dB";
        if (!std::isfinite(snr)) {
            EXPECT_LT(e.blackShare, e.sourceBlackShare + 0.01);
            EXPECT_LT(e.whiteShare, e.sourceWhiteShare + 0.01);
            EXPECT_NEAR(e.gain, 1.0, 0.06);
            for (size_t w = 0; w < 9; ++w)
                EXPECT_NEAR(e.wedges[w], e.sourceWedges[w], 16.0) << "wedge " << w + 1;
        }
    }
}

// At 10 dB the noise filter takes the noise out of the frame without
// smearing it along the lines: the detail along the lines is kept as well as
// across them, and the error left is hardly more streaked along the lines
// than across them.
TEST(AptDecoderLevels, NoiseGoesWithoutSmearingTheLines)
{
    Options options;
    options.scene = aptsynth::Scene::Frame;
    options.lines = 120;
    options.snrDb = 10.0;
    options.subcarrierOffsetHz = -30.0;
    const aptsynth::Evaluation e = decode(options).evaluation;
    ASSERT_GT(e.lines, 110);
    EXPECT_GT(e.detailAlong, 0.8 * e.detailAcross) << "along " << e.detailAlong << ", across " << e.detailAcross;
    EXPECT_LT(e.errorCorrelationAlong - e.errorCorrelationAcross, 0.3)
        << "along " << e.errorCorrelationAlong << ", across " << e.errorCorrelationAcross;
    EXPECT_GT(e.correlationA, 0.975);
    EXPECT_GT(e.correlationB, 0.90);
}

// A range whose rate swings from -8 to +8 km/s between 15 s and 55 s.
double swingingRangeKm(double t)
{
    if (t < 15.0)
        return 2000.0 - 8.0 * t;
    if (t <= 55.0)
        return 1880.0 - 8.0 * (t - 15.0) + 0.2 * (t - 15.0) * (t - 15.0);
    return 1880.0 + 8.0 * (t - 55.0);
}

Options rangeOptions()
{
    Options options;
    options.lines = 110;
    options.rangeKm = swingingRangeKm;
    options.blankSyncFirst = 40; // 20 s to 50 s without Sync A: timing from the range alone
    options.blankSyncLast = 100;
    return options;
}

TEST(AptDecoderRange, RangeReportsKeepLinesAlignedWithoutSync)
{
    const Decoded withReports = decode(rangeOptions(), [](apt::AptDecoder &decoder, double t) {
        EXPECT_TRUE(decoder.setRangeKm(swingingRangeKm(t)));
    });
    EXPECT_LT(withReports.evaluation.worstShift, 1.0);

    // The same signal without reports drifts: the correction above did the work.
    const Decoded without = decode(rangeOptions());
    EXPECT_GT(without.evaluation.worstShift, 1.5);
}

TEST(AptDecoderRange, RefusesRangesOutsideTheValidSpan)
{
    apt::AptDecoder decoder(nullptr);
    for (double km :
         {0.0, -5.0, 10000.5, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(decoder.setRangeKm(km)) << km;
    for (double km : {0.001, 850.0, 10000.0})
        EXPECT_TRUE(decoder.setRangeKm(km)) << km;
}

TEST(AptDecoderRange, GarbageReportsDoNotDisturbDecoding)
{
    const Decoded decoded = decode(rangeOptions(), [](apt::AptDecoder &decoder, double t) {
        decoder.setRangeKm(std::fmod(t, 2.0) < 1.0 ? std::numeric_limits<double>::quiet_NaN() : -1.0);
    });
    EXPECT_GT(decoded.evaluation.lines, 100);
    EXPECT_GT(decoded.evaluation.correlationB, 0.97);
}

TEST(AptDecoder, NoiseAloneStillGivesTwoLinesASecond)
{
    std::vector<float> noise(11025 * 20);
    uint32_t state = 12345;
    for (float &s : noise) {
        state = state * 1664525u + 1013904223u;
        s = float(int32_t(state)) / 2147483648.0f * 0.3f;
    }
    uint64_t lines = 0;
    apt::AptDecoder decoder([&lines](const uint8_t *) { ++lines; });
    decoder.process(noise.data(), noise.size(), 11025.0);
    decoder.finish();
    EXPECT_NEAR(double(lines), 37.0, 1.0); // 20 s, less the lines held back for a sync
    EXPECT_EQ(decoder.linesDecoded(), lines);
    EXPECT_FALSE(decoder.locked());
}

TEST(AptDecoder, ResetAndRateChangeStartAfresh)
{
    Options first;
    first.lines = 20;
    first.startWord = 1500;
    Options second = first;
    second.sampleRate = 48000.0;
    second.startWord = 300;
    const std::vector<float> a = aptsynth::Signal(first).samples();
    const std::vector<float> b = aptsynth::Signal(second).samples();

    std::vector<std::vector<uint8_t>> lines;
    apt::AptDecoder decoder([&lines](const uint8_t *c) { lines.emplace_back(c, c + apt::kColumns); });
    decoder.process(a.data(), a.size(), first.sampleRate);
    decoder.reset();
    lines.clear();
    decoder.process(b.data(), b.size(), second.sampleRate);
    const aptsynth::Evaluation e = aptsynth::evaluate(aptsynth::Signal(second), lines);
    ASSERT_GT(e.lines, 14);
    EXPECT_EQ(e.alignedLines, e.lines);
    EXPECT_GT(e.correlationA, 0.97);
}

// Real off-air audio that is not APT (HF digital modes, SSTV, CW, receiver
// noise, other satellites' FM audio) never holds a sync lock: a chance
// likeness of Sync A, even twice, is not a lock.
TEST(AptDecoder, NoSyncLocksOnRealOffAirAudio)
{
    const std::vector<std::string> recordings = faxsynth::offAirRecordings();
    if (recordings.empty())
        GTEST_SKIP() << "no real off-air audio beside the sources";
    for (const std::string &path : recordings) {
        const faxsynth::Recording recording = faxsynth::readWav(path);
        ASSERT_GT(recording.sampleRate, 0) << path;
        EXPECT_EQ(aptsynth::linesWhileLocked(recording.samples, recording.sampleRate), 0) << path;
    }
}

TEST(AptDecoder, IgnoresEmptyBlocksAndBadRates)
{
    apt::AptDecoder decoder(nullptr);
    const float sample = 0.5f;
    decoder.process(&sample, 0, 11025.0);
    decoder.process(&sample, 1, 0.0);
    decoder.process(&sample, 1, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(decoder.linesDecoded(), 0u);
}

} // namespace

// A capture that drops samples (an overrun) or has silence put in (a sound
// server's underrun) moves every sync after it: the decoder follows at once,
// and only the line the jump falls in is cut.
TEST(AptDecoderJump, LinesFollowWhereSamplesWereDroppedOrSilencePutIn)
{
    for (const double snr : {double(INFINITY), 10.0}) {
        for (const double jumpMs : {-200.0, -50.0, -5.0, 5.0, 50.0, 200.0}) {
            Options options;
            options.lines = 24;
            options.snrDb = snr;
            options.seed = 11;
            const aptsynth::Signal signal(options);
            std::vector<float> samples = signal.samples();
            const auto at = long(options.sampleRate * 5.3);
            const auto length = long(std::fabs(jumpMs) * options.sampleRate / 1000.0);
            if (jumpMs > 0)
                samples.insert(samples.begin() + at, size_t(length), 0.0f);
            else
                samples.erase(samples.begin() + at, samples.begin() + at + length);
            std::vector<std::vector<uint8_t>> lines;
            apt::AptDecoder decoder(
                [&lines](const uint8_t *columns) { lines.emplace_back(columns, columns + apt::kColumns); });
            const size_t block = size_t(options.sampleRate / 2);
            for (size_t i = 0; i < samples.size(); i += block)
                decoder.process(samples.data() + i, std::min(block, samples.size() - i), options.sampleRate);
            decoder.finish();
            const aptsynth::Evaluation e = aptsynth::evaluate(signal, lines);
            EXPECT_EQ(e.lines, options.lines - 4) << snr << " dB, " << jumpMs << " ms";
            EXPECT_GE(e.alignedLines, e.lines - 1) << snr << " dB, " << jumpMs << " ms";
            EXPECT_GT(e.correlationA, 0.9) << snr << " dB, " << jumpMs << " ms";
            EXPECT_GT(e.correlationB, 0.9) << snr << " dB, " << jumpMs << " ms";
        }
    }
}
