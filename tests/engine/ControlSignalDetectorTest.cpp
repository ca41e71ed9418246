#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ControlSignalDetector.h"
#include "EngineConstants.h"
#include "FaxSynth.h"
#include "FmDemodulator.h"
#include "HfChannel.h"
#include "ReferenceFax.h"

using dvd::ControlEvent;

namespace {

struct TimedEvent {
    ControlEvent::Kind kind;
    double seconds;     // where, less the demodulator's delay
    double mistuningHz; // measured on a start signal
    bool wentOn;        // a start that was reported ended before
    bool sharpEnd;      // a start whose end shows plainly
};

// Runs audio through the demodulator and the detector.
std::vector<TimedEvent> detect(const std::vector<int16_t> &audio, double rate)
{
    dvd::FmDemodulator demodulator(rate);
    dvd::ControlSignalDetector detector(demodulator.outputRate());
    std::vector<float> samples(audio.size());
    for (size_t i = 0; i < audio.size(); ++i)
        samples[i] = audio[i] / 32768.0f;
    dvd::FmDemodulator::Output out;
    demodulator.process(samples.data(), samples.size(), out);
    std::vector<ControlEvent> events;
    detector.process(out.baseband.data(), out.luminance.data(), out.baseband.size(), 0, events);
    std::vector<TimedEvent> timed;
    for (const ControlEvent &event : events)
        timed.push_back({event.kind,
                         (static_cast<double>(event.sample) - demodulator.delay()) / demodulator.outputRate(),
                         event.luminanceBias * dvd::kShiftHz, event.wentOn, event.sharpEnd});
    return timed;
}

faxsynth::Picture smallChart()
{
    return faxsynth::testChart(1810, 40);
}

// The audio as it arrives over two steady paths of equal strength, the
// second `delay` samples after the first, its carrier turned by `turn`.
std::vector<int16_t> overTwoSteadyPaths(const std::vector<int16_t> &audio, double rate, size_t delay, double turn)
{
    const std::vector<std::complex<double>> analytic = faxsynth::analyticSignal(audio, rate);
    std::vector<int16_t> out(audio.size());
    for (size_t n = 0; n < audio.size(); ++n) {
        const std::complex<double> sum = analytic[n] + (n >= delay ? std::polar(1.0, turn) * analytic[n - delay] : 0.0);
        out[n] = static_cast<int16_t>(std::clamp(std::lround(0.5 * sum.real()), -32768L, 32767L));
    }
    return out;
}

// The audio faded down to `depth` (a share of its amplitude) over the
// `seconds` before `at` and back up over as long after it, then noise at
// `snrDb` of the unfaded signal added.
std::vector<int16_t> fadedAround(std::vector<int16_t> audio, double rate, double at, double seconds, double depth,
                                 double snrDb)
{
    const std::vector<int16_t> noise =
        faxsynth::synthesizeNoise(static_cast<double>(audio.size()) / rate, rate, snrDb, 9);
    for (size_t n = 0; n < audio.size(); ++n) {
        const double away = std::min(1.0, std::fabs(static_cast<double>(n) / rate - at) / seconds);
        const double gain = depth + (1.0 - depth) * away;
        audio[n] = static_cast<int16_t>(std::clamp(std::lround(gain * audio[n] + noise[n]), -32768L, 32767L));
    }
    return audio;
}

// Where the start heard first in `clean`, over two paths fading under a
// standard condition, ends against `unfadedSeconds` (its end without
// fading), and whether it is said to be sharp; nothing where no start is
// heard first.
struct FadedEnd {
    double off;
    bool sharp;
};
std::optional<FadedEnd> startEndOver(const std::vector<int16_t> &clean, double rate, double unfadedSeconds,
                                     const std::string &condition, double snrDb, uint32_t seed)
{
    faxsynth::HfChannelParams channel;
    for (const faxsynth::MultipathCondition &standard : faxsynth::standardConditions())
        if (standard.name == condition)
            channel.condition = standard;
    channel.snrDb = snrDb;
    channel.seed = seed;
    const std::vector<TimedEvent> events = detect(faxsynth::throughHfChannel(clean, rate, channel), rate);
    if (events.empty() || events.front().kind != ControlEvent::Kind::StartEnded)
        return std::nullopt;
    return FadedEnd{events.front().seconds - unfadedSeconds, events.front().sharpEnd};
}

// Where the audio shows the end, it lies within 3 ms of where it does
// without fading and is said to be sharp; elsewhere it is not.
void expectPlacedOrNotSharp(const std::optional<FadedEnd> &end, bool shown, const std::string &which)
{
    ASSERT_TRUE(end) << which << ": no start heard first";
    if (shown) {
        EXPECT_NEAR(end->off, 0.0, 0.003) << which;
        EXPECT_TRUE(end->sharp) << which;
    } else {
        EXPECT_FALSE(end->sharp) << which << ", " << end->off << " s off";
    }
}

// Audio whose stop begins at stopBegins, within tolerance (in seconds).
struct StopCase {
    std::string what;
    std::vector<int16_t> audio;
    double stopBegins;
    double tolerance;
};

// The bench's fax (a 300-row chart after 60 phasing lines) through the
// moderate channel, for each seed, its signal to noise and the tolerance
// its stop is placed to.
struct ChannelSeed {
    uint32_t seed;
    double snrDb;
    double tolerance;
};
std::vector<StopCase> throughTheModerateChannel(const std::vector<ChannelSeed> &seeds)
{
    faxsynth::FaxParams params;
    const faxsynth::Picture chart = faxsynth::testChart(1810, 300);
    const std::vector<int16_t> clean = faxsynth::synthesizeFax(chart, params);
    std::vector<StopCase> cases;
    for (const auto &[seed, snrDb, tolerance] : seeds) {
        faxsynth::HfChannelParams channel;
        channel.condition =
            *std::find_if(faxsynth::standardConditions().begin(), faxsynth::standardConditions().end(),
                          [](const faxsynth::MultipathCondition &condition) { return condition.name == "moderate"; });
        channel.snrDb = snrDb;
        channel.seed = seed;
        cases.push_back({channel.condition.name + " channel, " + std::to_string(static_cast<int>(snrDb)) +
                             " dB, seed " + std::to_string(seed),
                         faxsynth::throughHfChannel(clean, params.sampleRate, channel),
                         faxsynth::timelineFor(chart, params).stopSignalBegin, tolerance});
    }
    return cases;
}

// Each case's stop is heard once, where it begins.
void expectOneStopWhereItBegins(const std::vector<StopCase> &cases, double rate)
{
    for (const StopCase &c : cases) {
        std::vector<double> stops;
        for (const TimedEvent &event : detect(c.audio, rate))
            if (event.kind == ControlEvent::Kind::StopBegan)
                stops.push_back(event.seconds);
        EXPECT_EQ(stops.size(), 1u) << c.what;
        if (!stops.empty()) {
            EXPECT_NEAR(stops.front(), c.stopBegins, c.tolerance) << c.what;
        }
    }
}

} // namespace

struct SignalCase {
    const char *name;
    int ioc;
    faxsynth::ControlForm form;
    double snrDb;
    double mistuneHz;
    double rate;
    double toleranceSeconds; // where the start ended and the stop began
};

class ControlSignals : public testing::TestWithParam<SignalCase> { };

TEST_P(ControlSignals, FindsTheEndOfTheStartAndTheBeginningOfTheStop)
{
    const SignalCase &c = GetParam();
    faxsynth::Picture picture = smallChart();
    faxsynth::FaxParams params;
    params.ioc = c.ioc;
    params.controlForm = c.form;
    params.snrDb = c.snrDb;
    params.mistuneHz = c.mistuneHz;
    params.sampleRate = c.rate;
    params.phasingLines = 20;
    faxsynth::FaxTimeline timeline = faxsynth::timelineFor(picture, params);
    std::vector<TimedEvent> events = detect(faxsynth::synthesizeFax(picture, params), params.sampleRate);

    ASSERT_EQ(events.size(), 2u) << c.name;
    EXPECT_EQ(events[0].kind, ControlEvent::Kind::StartEnded);
    EXPECT_NEAR(events[0].seconds, timeline.startSignalEnd, c.toleranceSeconds) << c.name;
    // Noise pulls the measured mistuning towards none; it stays close while
    // the signal is not weaker than the noise.
    if (c.form == faxsynth::ControlForm::Keyed && c.snrDb >= 0.0) {
        EXPECT_NEAR(events[0].mistuningHz, c.mistuneHz, 3.0 + 0.2 * std::fabs(c.mistuneHz)) << c.name;
    }
    EXPECT_EQ(events[1].kind, ControlEvent::Kind::StopBegan);
    EXPECT_NEAR(events[1].seconds, timeline.stopSignalBegin, c.toleranceSeconds) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ControlSignals,
    testing::Values(SignalCase{"keyed576", 576, faxsynth::ControlForm::Keyed, INFINITY, 0.0, 11025.0, 0.003},
                    SignalCase{"keyed288", 288, faxsynth::ControlForm::Keyed, INFINITY, 0.0, 48000.0, 0.003},
                    SignalCase{"keyedNoisyMistuned", 576, faxsynth::ControlForm::Keyed, 3.0, 50.0, 8000.0, 0.01},
                    SignalCase{"keyed288Noisy", 288, faxsynth::ControlForm::Keyed, 3.0, -50.0, 44100.0, 0.01},
                    SignalCase{"keyedWeak", 576, faxsynth::ControlForm::Keyed, -5.0, 30.0, 11025.0, 0.06},
                    SignalCase{"keyed288Weak", 288, faxsynth::ControlForm::Keyed, -5.0, -50.0, 8000.0, 0.06},
                    SignalCase{"keyedWeakest", 576, faxsynth::ControlForm::Keyed, -6.0, 20.0, 11025.0, 0.1},
                    SignalCase{"keyed288Weakest", 288, faxsynth::ControlForm::Keyed, -6.0, 0.0, 48000.0, 0.1},
                    SignalCase{"keyedMistunedFar", 576, faxsynth::ControlForm::Keyed, 10.0, -150.0, 11025.0, 0.01},
                    SignalCase{"tones576", 576, faxsynth::ControlForm::AudioTone, INFINITY, 0.0, 48000.0, 0.003},
                    SignalCase{"tones576Mistuned", 576, faxsynth::ControlForm::AudioTone, 20.0, 25.0, 11025.0, 0.003},
                    SignalCase{"tones288Noisy", 288, faxsynth::ControlForm::AudioTone, 5.0, 0.0, 11025.0, 0.005}),
    [](const testing::TestParamInfo<SignalCase> &testCase) { return std::string(testCase.param.name); });

TEST(ControlSignalDetector, StaysQuietOnNoise)
{
    EXPECT_TRUE(detect(faxsynth::synthesizeNoise(120.0, 11025.0, 0.0, 3), 11025.0).empty());
}

TEST(ControlSignalDetector, IgnoresAFewSecondsOfPictureThatLooksLikeASignal)
{
    // Two seconds of stripes keyed at the start rate, then at the stop rate,
    // inside an ordinary picture.
    faxsynth::Picture picture = faxsynth::testChart(1810, 60);
    for (int y = 20; y < 24; ++y)
        for (int x = 0; x < picture.width; ++x)
            picture.at(x, y) = (x / 6) % 2 ? 255 : 0; // about 300 Hz
    for (int y = 40; y < 44; ++y)
        for (int x = 0; x < picture.width; ++x)
            picture.at(x, y) = (x / 4) % 2 ? 255 : 0; // about 450 Hz
    faxsynth::FaxParams params;
    params.startSeconds = 0.0;
    params.stopSeconds = 0.0;
    params.phasingLines = 0;
    EXPECT_TRUE(detect(faxsynth::synthesizeFax(picture, params), params.sampleRate).empty());
}

// Picture detail keyed at the start rate over part of every line, for many
// seconds: heard in the blocks that hold it, never in enough of them.
TEST(ControlSignalDetector, IgnoresPictureThatKeysPartOfEveryLine)
{
    faxsynth::Picture picture = faxsynth::testChart(1810, 60);
    for (int y = 5; y < 55; ++y)
        for (int x = 900; x < 1620; ++x)
            picture.at(x, y) = (x / 6) % 2 ? 255 : 0; // about 300 Hz, 40 % of each line
    faxsynth::FaxParams params;
    params.startSeconds = 0.0;
    params.stopSeconds = 0.0;
    params.phasingLines = 0;
    for (double snr : {double(INFINITY), 10.0}) {
        params.snrDb = snr;
        EXPECT_TRUE(detect(faxsynth::synthesizeFax(picture, params), params.sampleRate).empty()) << snr << " dB";
    }
}

// Picture detail that repeats every 8 columns (every 4 picture elements at
// IOC 288, as a hatch of lines four apart does) keys at 452.5 Hz, in the
// stop's bin: across whole lines for many seconds, it is still no stop.
TEST(ControlSignalDetector, IgnoresPictureThatKeysNearTheStopRateForLong)
{
    for (int ioc : {576, 288}) {
        const int elements = ioc == 576 ? 1810 : 905;
        faxsynth::Picture picture = faxsynth::testChart(elements, 60);
        // At IOC 576 stripes 8 columns apart; at IOC 288 a hatch, its lines
        // 4 elements apart.
        const auto black = [ioc](int x, int y) { return ioc == 576 ? (x / 4) % 2 == 0 : (x + y) % 4 < 2; };
        for (int y = 5; y < 55; ++y)
            for (int x = 0; x < elements; ++x)
                picture.at(x, y) = black(x, y) ? 0 : 255;
        faxsynth::FaxParams params;
        params.ioc = ioc;
        params.startSeconds = 0.0;
        params.stopSeconds = 0.0;
        params.phasingLines = 0;
        for (double snr : {double(INFINITY), 10.0}) {
            params.snrDb = snr;
            EXPECT_TRUE(detect(faxsynth::synthesizeFax(picture, params), params.sampleRate).empty())
                << "IOC " << ioc << ", " << snr << " dB";
        }
    }
}

// A fading path can take the signal away for longer than the pause that
// ends a start or stop signal (here 0.6 s of noise alone in the middle of
// it). A start reported ended there goes on, and is reported ended again, as
// the same start, where it really ends; a stop begins where it began.
TEST(ControlSignalDetector, ASignalThatFadesOutForAMomentGoesOn)
{
    struct Case {
        const char *what;
        bool inStart; // else in the stop
    };
    for (const Case &c : {Case{"a fade in the start", true}, Case{"a fade in the stop", false}}) {
        faxsynth::Picture picture = smallChart();
        faxsynth::FaxParams params;
        params.snrDb = 20.0;
        params.phasingLines = 20;
        const faxsynth::FaxTimeline timeline = faxsynth::timelineFor(picture, params);
        std::vector<int16_t> audio = faxsynth::synthesizeFax(picture, params);
        const double fadeAt = c.inStart ? timeline.startSignalEnd - 2.5 : timeline.stopSignalBegin + 1.0;
        const std::vector<int16_t> noise = faxsynth::synthesizeNoise(0.6, params.sampleRate, params.snrDb, 5);
        std::copy(noise.begin(), noise.end(),
                  audio.begin() + static_cast<std::ptrdiff_t>(std::lround(fadeAt * params.sampleRate)));
        const std::vector<TimedEvent> events = detect(audio, params.sampleRate);

        ASSERT_GE(events.size(), 2u) << c.what;
        const TimedEvent &stop = events.back();
        const TimedEvent &start = events[events.size() - 2];
        EXPECT_EQ(start.kind, ControlEvent::Kind::StartEnded) << c.what;
        EXPECT_NEAR(start.seconds, timeline.startSignalEnd, 0.01) << c.what;
        EXPECT_EQ(start.wentOn, c.inStart) << c.what;
        EXPECT_EQ(events.size(), c.inStart ? 3u : 2u) << c.what << ": the start ended early once";
        EXPECT_EQ(stop.kind, ControlEvent::Kind::StopBegan) << c.what;
        EXPECT_NEAR(stop.seconds, timeline.stopSignalBegin, 0.01) << c.what;
    }
}

// Over two paths 2 ms apart (0.6 of a period of the 300 Hz keying), as
// strong as each other and turned so, the energies of their keyings cancel
// at the keying rate, and the contrast hears no start at all; the
// discriminator follows one path's keying: the start is heard there.
TEST(ControlSignalDetector, HearsAStartWhoseKeyingTwoPathsCancelInTheContrast)
{
    faxsynth::Picture picture = smallChart();
    faxsynth::FaxParams params;
    params.phasingLines = 20;
    const std::vector<int16_t> audio =
        overTwoSteadyPaths(faxsynth::synthesizeFax(picture, params), params.sampleRate, 22, 1.5 * M_PI);
    const std::vector<TimedEvent> events = detect(audio, params.sampleRate);
    const auto start = std::find_if(events.begin(), events.end(), [](const TimedEvent &event) {
        return event.kind == ControlEvent::Kind::StartEnded;
    });
    ASSERT_NE(start, events.end()) << "no start heard";
    EXPECT_FALSE(start->sharpEnd) << "the contrast, which places the end, shows none";
}

// A start's end shows plainly where the keying (or tone) holds its strength
// up to it and the signal goes on after it; a fade over the end can leave
// its step anywhere, and the end is then not said to be sharp.
TEST(ControlSignalDetector, TellsAStartEndSeenPlainlyFromOneInAFade)
{
    struct Case {
        std::string name;
        faxsynth::ControlForm form;
        double snrDb;
        bool faded;
    };
    for (const Case &c : {Case{"keyed, clean", faxsynth::ControlForm::Keyed, INFINITY, false},
                          Case{"keyed, 10 dB", faxsynth::ControlForm::Keyed, 10.0, false},
                          Case{"tones, clean", faxsynth::ControlForm::AudioTone, INFINITY, false},
                          Case{"keyed, faded over its end", faxsynth::ControlForm::Keyed, 20.0, true},
                          Case{"tones, faded over their end", faxsynth::ControlForm::AudioTone, 20.0, true}}) {
        faxsynth::Picture picture = smallChart();
        faxsynth::FaxParams params;
        params.phasingLines = 20;
        params.controlForm = c.form;
        params.snrDb = c.faded ? INFINITY : c.snrDb;
        const faxsynth::FaxTimeline timeline = faxsynth::timelineFor(picture, params);
        std::vector<int16_t> audio = faxsynth::synthesizeFax(picture, params);
        if (c.faded)
            audio = fadedAround(audio, params.sampleRate, timeline.startSignalEnd, 0.4, 0.02, c.snrDb);
        const std::vector<TimedEvent> events = detect(audio, params.sampleRate);
        ASSERT_FALSE(events.empty()) << c.name;
        ASSERT_EQ(events.front().kind, ControlEvent::Kind::StartEnded) << c.name;
        EXPECT_EQ(events.front().sharpEnd, !c.faded)
            << c.name << ", end at " << events.front().seconds << " s for " << timeline.startSignalEnd;
    }
}

// The other encoder's plain 300 Hz start tone over two fading paths (good
// condition, 10 dB): a fade in its middle took it below a tenth of the
// band's power for a second, and in no three seconds was it heard long
// enough to be a start.
TEST(ControlSignalDetector, HearsAPlainStartToneThatFadesForASecondInItsMiddle)
{
    const faxsynth::Picture chart = smallChart();
    faxsynth::FaxParams params;
    params.phasingLines = 20;
    faxsynth::HfChannelParams channel;
    for (const faxsynth::MultipathCondition &standard : faxsynth::standardConditions())
        if (standard.name == "good")
            channel.condition = standard;
    channel.snrDb = 10.0;
    channel.seed = 714;
    const std::vector<TimedEvent> events =
        detect(faxsynth::throughHfChannel(faxsynth::encodeIndependently(chart, params, faxsynth::otherEncodersWays()),
                                          params.sampleRate, channel),
               params.sampleRate);
    std::string heard;
    for (const TimedEvent &event : events)
        heard += (event.kind == ControlEvent::Kind::StartEnded ? " start ended at " : " stop began at ") +
            std::to_string(event.seconds) + " s;";
    ASSERT_EQ(events.size(), 2u) << heard;
    EXPECT_EQ(events[0].kind, ControlEvent::Kind::StartEnded) << heard;
    EXPECT_EQ(events[1].kind, ControlEvent::Kind::StopBegan) << heard;
}

// The other encoder's plain 300 Hz start tone, below the fax band, over two
// paths fading apart: the tone fades out before its end where the phasing
// lines after it come in plainly (flutter, 10 dB: the tone's end was placed
// 75 ms early, at the edge of its search). The start ends where it does
// without fading, to within 3 ms, and says so.
TEST(ControlSignalDetector, PlacesAFadedStartToneEndWhereThePhasingLinesComeIn)
{
    const faxsynth::Picture chart = smallChart();
    faxsynth::FaxParams params;
    params.phasingLines = 20;
    const std::vector<int16_t> clean = faxsynth::encodeIndependently(chart, params, faxsynth::otherEncodersWays());
    const std::vector<TimedEvent> unfaded = detect(clean, params.sampleRate);
    ASSERT_FALSE(unfaded.empty());
    ASSERT_EQ(unfaded.front().kind, ControlEvent::Kind::StartEnded);
    for (const uint32_t seed : {707u, 710u, 712u, 713u}) {
        faxsynth::HfChannelParams channel;
        for (const faxsynth::MultipathCondition &standard : faxsynth::standardConditions())
            if (standard.name == "flutter")
                channel.condition = standard;
        channel.snrDb = 10.0;
        channel.seed = seed;
        const std::vector<TimedEvent> events =
            detect(faxsynth::throughHfChannel(clean, params.sampleRate, channel), params.sampleRate);
        ASSERT_FALSE(events.empty()) << "seed " << seed;
        ASSERT_EQ(events.front().kind, ControlEvent::Kind::StartEnded) << "seed " << seed;
        EXPECT_NEAR(events.front().seconds, unfaded.front().seconds, 0.003) << "seed " << seed;
        EXPECT_TRUE(events.front().sharpEnd) << "seed " << seed;
    }
}

// The other encoder's plain start tone through the poor condition at 10 dB,
// where the tone fades out before its end and the phasing lines' first pulse
// comes in dimmed: over two paths 2 ms apart a notch may take the pulse's
// white and leave the line's black (the onset then seen half a pulse or a
// whole one late, and said to be sharp), or a fade may lie between the
// tone's end and the pulse coming in (flutter). The start ends where it does
// without fading, to within 3 ms, and says so, where the pulse shows coming
// in; where the audio does not show it, the end is not said to be sharp.
TEST(ControlSignalDetector, PlacesAFadedStartToneEndByThePulseComingInOrSaysItIsNotSharp)
{
    struct Case {
        faxsynth::PhasingPulse pulse;
        std::string condition;
        uint32_t seed;
        bool shown; // the pulse shows coming in
    };
    const faxsynth::Picture chart = smallChart();
    faxsynth::FaxParams params;
    params.phasingLines = 20;
    constexpr auto kCentred = faxsynth::PhasingPulse::StraddlingLineStart;
    constexpr auto kBeginning = faxsynth::PhasingPulse::AtLineStart;
    for (const Case &c :
         {Case{kCentred, "poor", 705, true}, Case{kCentred, "poor", 709, true}, Case{kCentred, "poor", 711, true},
          Case{kBeginning, "poor", 709, true}, Case{kCentred, "poor", 704, false}, Case{kCentred, "poor", 718, false},
          Case{kBeginning, "poor", 704, false}, Case{kCentred, "flutter", 737, false},
          Case{kBeginning, "flutter", 737, false}}) {
        faxsynth::EncoderStyle style = faxsynth::otherEncodersWays();
        style.pulse = c.pulse;
        const std::vector<int16_t> clean = faxsynth::encodeIndependently(chart, params, style);
        const std::vector<TimedEvent> unfaded = detect(clean, params.sampleRate);
        ASSERT_FALSE(unfaded.empty());
        expectPlacedOrNotSharp(
            startEndOver(clean, params.sampleRate, unfaded.front().seconds, c.condition, 10.0, c.seed), c.shown,
            c.condition + " seed " + std::to_string(c.seed) +
                (c.pulse == kCentred ? ", centred pulse" : ", pulse beginning the line"));
    }
}

// A keyed start (a centred phasing pulse after it) over two paths fading
// apart at 10 and 20 dB: the contrast places its end well far more often
// than the luminance, which follows the stronger path, shows that end too;
// and a fade can leave the contrast's step some 6-8 ms off while it looks
// sharp. Where the first phasing pulse follows the end (the lines' own
// level dips and the pulse's grows), the end is sharp, within 3 ms of where
// it lies without fading; where it does not, the end is not said to be.
TEST(ControlSignalDetector, SaysAKeyedStartEndIsSharpWhereTheFirstPulseFollowsIt)
{
    struct Case {
        std::string condition;
        double snrDb;
        uint32_t seed;
        bool followed; // the first pulse begins at the keying's end
    };
    const faxsynth::Picture chart = smallChart();
    faxsynth::FaxParams params;
    params.phasingLines = 20;
    const std::vector<int16_t> clean =
        faxsynth::encodeIndependently(chart, params, {.pulse = faxsynth::PhasingPulse::StraddlingLineStart});
    const std::vector<TimedEvent> unfaded = detect(clean, params.sampleRate);
    ASSERT_FALSE(unfaded.empty());
    for (const Case &c :
         {Case{"good", 10.0, 707, true}, Case{"good", 10.0, 711, true}, Case{"good", 10.0, 713, true},
          Case{"moderate", 10.0, 717, true}, Case{"poor", 10.0, 702, true}, Case{"flutter", 10.0, 706, true},
          Case{"flutter", 10.0, 718, true}, Case{"moderate", 10.0, 754, false}, Case{"poor", 10.0, 745, false},
          Case{"flutter", 10.0, 752, true}, Case{"flutter", 20.0, 700, true}}) {
        expectPlacedOrNotSharp(
            startEndOver(clean, params.sampleRate, unfaded.front().seconds, c.condition, c.snrDb, c.seed), c.followed,
            c.condition + ", " + std::to_string(static_cast<int>(c.snrDb)) + " dB, seed " + std::to_string(c.seed));
    }
}

// A keyed start over two paths whose keyings in the contrast add with a
// phase that turns as they fade (moderate and poor conditions): measured
// over the half second before it, the keying seemed to end 75-350 ms early
// or at the edge of its search, and the end was not said to be sharp,
// though the keying goes on plainly to its end and the first pulse
// follows it; on the last rows its power seemed to fall hundreds of
// samples early too (or 8 ms, where a fade took its last cycles), though
// the first pulse comes in plainly after it. The start ends where it does
// without fading, to within 3 ms, and says so, whichever convention the
// phasing pulse keeps.
TEST(ControlSignalDetector, PlacesAKeyedStartEndWhoseKeyingTurnsAsThePathsFade)
{
    struct Case {
        faxsynth::PhasingPulse pulse;
        std::string condition;
        double snrDb;
        uint32_t seed;
    };
    const faxsynth::Picture chart = smallChart();
    faxsynth::FaxParams params;
    params.phasingLines = 20;
    constexpr auto kCentred = faxsynth::PhasingPulse::StraddlingLineStart;
    constexpr auto kBeginning = faxsynth::PhasingPulse::AtLineStart;
    for (const Case &c :
         {Case{kCentred, "moderate", 10.0, 703}, Case{kCentred, "moderate", 10.0, 721},
          Case{kCentred, "moderate", 20.0, 727}, Case{kCentred, "poor", 10.0, 703}, Case{kCentred, "poor", 20.0, 713},
          Case{kBeginning, "moderate", 10.0, 725}, Case{kBeginning, "poor", 10.0, 732},
          Case{kBeginning, "poor", 20.0, 749}, Case{kCentred, "poor", 10.0, 774}, Case{kCentred, "moderate", 10.0, 769},
          Case{kCentred, "moderate", 10.0, 811}, Case{kBeginning, "moderate", 20.0, 799},
          Case{kBeginning, "poor", 20.0, 788}}) {
        const std::vector<int16_t> clean = faxsynth::encodeIndependently(chart, params, {.pulse = c.pulse});
        const std::vector<TimedEvent> unfaded = detect(clean, params.sampleRate);
        ASSERT_FALSE(unfaded.empty());
        expectPlacedOrNotSharp(
            startEndOver(clean, params.sampleRate, unfaded.front().seconds, c.condition, c.snrDb, c.seed), true,
            c.condition + ", " + std::to_string(static_cast<int>(c.snrDb)) + " dB, seed " + std::to_string(c.seed) +
                (c.pulse == kCentred ? ", centred pulse" : ", pulse beginning the line"));
    }
}

// Over two paths black and white (800 Hz apart) fade apart: the keying's
// power may lie mostly at one level, and where that is the pulse's, the
// signal's power falls where the start ends and the first pulse comes in
// (the end was taken for a fade's); where it is the lines' level, the lines
// seemed to hold the other. The pulse's level grew less than twice as the
// keying gave way to it, or the later path's keying went on for a few
// samples after the end. Each such end lies where it does without fading and
// says so; ends a fade placed early, where both levels fall together or the
// lines' level does not, are not said to be sharp.
TEST(ControlSignalDetector, SaysAKeyedStartEndIsSharpWhereTwoPathsFadeItsLevelsApart)
{
    struct Case {
        faxsynth::PhasingPulse pulse;
        std::string condition;
        double snrDb;
        uint32_t seed;
        bool shown; // the audio shows the end: the pulse comes in there
    };
    const faxsynth::Picture chart = smallChart();
    faxsynth::FaxParams params;
    params.phasingLines = 20;
    constexpr auto kCentred = faxsynth::PhasingPulse::StraddlingLineStart;
    constexpr auto kBeginning = faxsynth::PhasingPulse::AtLineStart;
    for (const Case &c : {Case{kBeginning, "good", 20.0, 764, true}, Case{kBeginning, "moderate", 20.0, 808, true},
                          Case{kBeginning, "good", 10.0, 770, true}, Case{kCentred, "good", 10.0, 764, true},
                          Case{kCentred, "poor", 10.0, 802, true}, Case{kCentred, "flutter", 10.0, 795, false},
                          Case{kCentred, "flutter", 10.0, 790, false}, Case{kBeginning, "flutter", 20.0, 771, true},
                          Case{kCentred, "moderate", 10.0, 764, true}}) {
        const std::vector<int16_t> clean = faxsynth::encodeIndependently(chart, params, {.pulse = c.pulse});
        const std::vector<TimedEvent> unfaded = detect(clean, params.sampleRate);
        ASSERT_FALSE(unfaded.empty());
        expectPlacedOrNotSharp(
            startEndOver(clean, params.sampleRate, unfaded.front().seconds, c.condition, c.snrDb, c.seed), c.shown,
            c.condition + ", " + std::to_string(static_cast<int>(c.snrDb)) + " dB, seed " + std::to_string(c.seed) +
                (c.pulse == kCentred ? ", centred pulse" : ", pulse beginning the line"));
    }
}

// Over two paths about half the stop's keying period apart (1 ms is 0.45
// of a period at 450 Hz, 11 or 13 samples at 11025 Hz) the energies of
// their keyings cancel in the contrast wherever the paths are about as
// strong, while the discriminator follows one path's keying. Over two
// steady paths the contrast never heard the stop; in faxes through the
// moderate channel it lost the stop for most of a second in its middle, so
// that no 3 s of it held the stop in enough of its blocks. Either way no
// stop was heard and the picture ran on into the black after it. The stop
// is heard once, where it began (within a block where a fade takes its
// beginning's keying).
TEST(ControlSignalDetector, HearsAStopWhoseKeyingTwoPathsCancelInTheContrast)
{
    faxsynth::FaxParams params;
    params.phasingLines = 20;
    const std::vector<int16_t> small = faxsynth::synthesizeFax(smallChart(), params);
    const double smallStop = faxsynth::timelineFor(smallChart(), params).stopSignalBegin;
    std::vector<StopCase> cases = throughTheModerateChannel({{796u, 10.0, 0.1}, {803u, 10.0, 0.1}});
    // Turned by 3/4 pi, 11 samples apart, the start's keying in the
    // luminance holds some of the stop's rate: no stop is heard there.
    for (const auto &[delay, quarters] :
         {std::pair{11, 0}, std::pair{11, 3}, std::pair{11, 4}, std::pair{13, 2}, std::pair{13, 4}})
        cases.push_back({"two steady paths " + std::to_string(delay) + " samples apart, turned " +
                             std::to_string(quarters) + "/4 pi",
                         overTwoSteadyPaths(small, params.sampleRate, static_cast<size_t>(delay), quarters * M_PI / 4),
                         smallStop, 0.003});
    expectOneStopWhereItBegins(cases, params.sampleRate);
}

// A fade can take a stop out for more than a second in its middle: no three
// seconds of it then hold it in enough blocks, though it is heard on either
// side of the fade at its rate. Its parts together are one stop, heard
// once, where it began (through the moderate channel at 10 dB seed 904's
// stop comes in only 0.2 s late in a fade, and seed 833 fades out for 1.3
// s in its middle; each ran on into the black after it).
TEST(ControlSignalDetector, HearsAStopWhoseRunAFadeBreaks)
{
    faxsynth::FaxParams params;
    params.phasingLines = 20;
    params.snrDb = 20.0;
    const faxsynth::Picture small = smallChart();
    const double smallStop = faxsynth::timelineFor(small, params).stopSignalBegin;
    std::vector<StopCase> cases = throughTheModerateChannel({{833u, 10.0, 0.1}, {904u, 10.0, 0.3}});
    // Tenths of a second into the stop, and how long.
    for (const auto &[into, tenths] : {std::pair{20, 10}, std::pair{18, 13}, std::pair{13, 12}}) {
        std::vector<int16_t> audio = faxsynth::synthesizeFax(small, params);
        const std::vector<int16_t> noise = faxsynth::synthesizeNoise(tenths / 10.0, params.sampleRate, params.snrDb, 5);
        std::copy(noise.begin(), noise.end(),
                  audio.begin() +
                      static_cast<std::ptrdiff_t>(std::lround((smallStop + into / 10.0) * params.sampleRate)));
        cases.push_back({"faded out for " + std::to_string(tenths) + " tenths of a second from " +
                             std::to_string(into) + " tenths into the stop",
                         audio, smallStop, 0.003});
    }
    expectOneStopWhereItBegins(cases, params.sampleRate);
}

// A fade that brings a stop up over its first tenths of a second leaves it
// weaker near its beginning than half its strength after: its edge was
// placed 0.1-0.3 s late, where a block heard holding the stop had begun
// long before (the picture then ends with lines of the stop). It is placed
// where its power rises.
TEST(ControlSignalDetector, PlacesAStopAFadeBringsUpWhereItBegins)
{
    expectOneStopWhereItBegins(
        throughTheModerateChannel({{701u, 10.0, 0.01}, {701u, 20.0, 0.01}, {733u, 20.0, 0.01}, {806u, 10.0, 0.01}}),
        faxsynth::FaxParams().sampleRate);
}
