// Synthesised faxes over a shortwave channel (two paths fading apart), through
// the C interface, as the program receives them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "EngineSession.h"
#include "FaxSynth.h"
#include "HfChannel.h"
#include "IdealComparison.h"
#include "ReferenceFax.h"
#include "divedovodorodo.h"

namespace {

faxsynth::MultipathCondition condition(const std::string &name)
{
    for (const faxsynth::MultipathCondition &standard : faxsynth::standardConditions())
        if (standard.name == name)
            return standard;
    return {};
}

// Clean audio of a fax over the channel, decoded in Auto mode with the
// slant set for its lines.
faxsynth::DecodeResult decodeAudioOver(faxsynth::EngineSession &session, const std::vector<int16_t> &clean,
                                       double slant, const faxsynth::HfChannelParams &channel)
{
    const faxsynth::FaxParams params;
    session.configure(slant, params.lpm);
    DoFaxStop();
    return session.decode(faxsynth::throughHfChannel(clean, params.sampleRate, channel),
                          static_cast<int>(params.sampleRate));
}

// A fax of the chart (default parameters) over the channel.
faxsynth::DecodeResult decodeOver(faxsynth::EngineSession &session, const faxsynth::Picture &chart,
                                  const faxsynth::HfChannelParams &channel)
{
    return decodeAudioOver(session, faxsynth::synthesizeFax(chart, faxsynth::FaxParams()), 1.01519, channel);
}

// ... through a standard condition, at 20 dB unless said otherwise.
faxsynth::DecodeResult decodeThrough(faxsynth::EngineSession &session, const faxsynth::Picture &chart,
                                     const std::string &name, uint32_t seed, double snrDb = 20.0)
{
    faxsynth::HfChannelParams channel;
    channel.condition = condition(name);
    channel.snrDb = snrDb;
    channel.seed = seed;
    return decodeOver(session, chart, channel);
}

} // namespace

// Where the paths fade through the start signal its end can land hundreds of
// samples off (the chart was cut in two, its margin in the middle); the
// phasing lines show their pulse plainly, and many of them agreeing place
// the picture's left edge within 3 columns under every standard condition.
TEST(FadingPaths, PhasingLinesPlaceThePictureWhereverTheStartSignalEnds)
{
    const faxsynth::Picture chart = faxsynth::testChart(1810, 12);
    faxsynth::EngineSession session;
    struct Case {
        std::string condition;
        uint32_t seed;
    };
    const faxsynth::FaxParams params;
    for (const Case &c : std::vector<Case>{{"good", 1}, {"moderate", 1}, {"poor", 3}, {"flutter", 20}}) {
        const faxsynth::DecodeResult result = decodeThrough(session, chart, c.condition, c.seed);
        ASSERT_EQ(result.finished.size(), 1u) << c.condition;
        EXPECT_EQ(result.starts, 1) << c.condition;
        EXPECT_NEAR(faxsynth::leftEdge(result.finished[0], chart, params.phasingLines), 0.0, 3.0) << c.condition;
    }
}

// A trough can hide the start or the stop signal for longer than the pause
// that ends one: the picture began with lines of the start signal (the start
// ended early) or ended with lines of the stop signal (the stop began late
// where it was heard again). Either way the fax comes out as one picture of
// its own length, placed by its phasing lines.
TEST(FadingPaths, AFadeInTheStartOrStopSignalLeavesThePictureItsLength)
{
    const faxsynth::Picture chart = faxsynth::testChart(1810, 12);
    faxsynth::EngineSession session;
    struct Case {
        std::string fade; // where the trough falls with this seed
        std::string condition;
        uint32_t seed;
    };
    const faxsynth::FaxParams params;
    for (const Case &c :
         std::vector<Case>{{"in the start", "poor", 4}, {"in the start", "poor", 13}, {"in the stop", "moderate", 0}}) {
        const faxsynth::DecodeResult result = decodeThrough(session, chart, c.condition, c.seed);
        const std::string which = c.fade + ", " + c.condition + " seed " + std::to_string(c.seed);
        ASSERT_EQ(result.finished.size(), 1u) << which;
        EXPECT_EQ(result.starts, 1) << which;
        EXPECT_NEAR(static_cast<double>(result.finished[0].lineCount), params.phasingLines + chart.height, 1.0)
            << which;
        EXPECT_NEAR(faxsynth::leftEdge(result.finished[0], chart, params.phasingLines), 0.0, 3.0) << which;
    }
}

// Seeds of the standard conditions at 10 dB: those of the poor one where
// its start went unheard (728, 732, 773, 787, 852, 1007) or phasing took
// the pulse for one centred on the line start, 46 columns off (826), and
// the first of each condition. Each fax is started once, comes out as one
// picture of its length, and lies where it was sent. (The bound is looser
// than the other tests' 3 columns: a slow fade over all of one seed's
// early phasing lines leaves it 7.6 columns off.) faxbench runs twenty
// seeds of each condition.
struct SeedCase {
    std::string condition;
    uint32_t seed;
};

void PrintTo(const SeedCase &seedCase, std::ostream *out)
{
    *out << seedCase.condition << " seed " << seedCase.seed;
}

class FadingSeeds : public testing::TestWithParam<SeedCase> { };

TEST_P(FadingSeeds, TheFaxIsStartedAndPlacedByItsPhasingLines)
{
    const SeedCase &c = GetParam();
    const faxsynth::Picture chart = faxsynth::testChart(1810, 40);
    const faxsynth::FaxParams params;
    faxsynth::EngineSession session;
    const faxsynth::DecodeResult result = decodeThrough(session, chart, c.condition, c.seed, 10.0);
    EXPECT_EQ(result.starts, 1);
    ASSERT_EQ(result.finished.size(), 1u) << "pictures";
    EXPECT_NEAR(static_cast<double>(result.finished[0].lineCount), params.phasingLines + chart.height, 1.0);
    EXPECT_NEAR(faxsynth::leftEdge(result.finished[0], chart, params.phasingLines), 0.0, 10.0);
}

INSTANTIATE_TEST_SUITE_P(Conditions, FadingSeeds,
                         testing::Values(SeedCase{"poor", 728}, SeedCase{"poor", 732}, SeedCase{"poor", 773},
                                         SeedCase{"poor", 787}, SeedCase{"poor", 826}, SeedCase{"poor", 852},
                                         SeedCase{"poor", 1007}, SeedCase{"poor", 1000}, SeedCase{"good", 1000},
                                         SeedCase{"moderate", 1000}, SeedCase{"flutter", 1000}),
                         [](const testing::TestParamInfo<SeedCase> &testCase) {
                             return testCase.param.condition + "_" + std::to_string(testCase.param.seed);
                         });

// Twenty seeds of each standard condition at 10 and 20 dB, for each way of
// sending the phasing pulse: beginning each line (the bench encoder's
// faxes, 60 phasing lines) or centred on the line start (the second encoder
// in the other encoder's ways: 20 phasing lines after a plain 300 Hz start
// tone; and with its own start keyed in the fax band). A pulse taken for the
// other convention puts the picture half a pulse (about 46 columns) off.
// Through fades the start's end lies tens or hundreds of samples off, and
// only where the phasing lines begin against the pulses (the start signal
// going on into the first pulse's first half, or not) tells the conventions
// apart; a centred pulse was taken to begin the line unless the start's end
// was seen plainly: of the forty, 32, 32, 26 and 6 right (good, moderate,
// poor, flutter) with the start tone, 27, 23, 11 and 16 with the keyed
// start. Read by the levels of the first pulse's halves alone, 36, 36, 32
// and 20, and 34, 35, 34 and 29, where a fade dimmed the pulse or the start
// tone read as grey noise; the first half's spread of values, like the
// start signal's and unlike the pulse's, tells those apart as well. No
// pulse that begins the line is ever taken for a centred one; where a fade
// hides how the phasing lines begin, a centred one may still be taken for
// one that begins the line, unless its stop, seen plainly, begins half a
// pulse into a row (poor with the start tone 37 -> 39, flutter keyed 36 ->
// 37), and each condition keeps to the count it reaches now.
enum class Sender {
    BenchEncoder,
    OtherEncodersWays,
    KeyedStartCentredPulse,
    StartToneLineStartPulse,
    KeyedStartLineStartPulse
};

struct ConventionCase {
    std::string condition;
    Sender sender;
    int leastRight; // of the forty faxes
};

std::string senderName(Sender sender)
{
    return sender == Sender::BenchEncoder     ? "beginning_the_line"
        : sender == Sender::OtherEncodersWays ? "centred_start_tone"
                                              : "centred_keyed_start";
}

void PrintTo(const ConventionCase &conventionCase, std::ostream *out)
{
    *out << conventionCase.condition << ", " << senderName(conventionCase.sender);
}

// A fax of the chart as the sender sends it, with the slant its lines take
// and the received row its picture begins on.
struct SentFax {
    std::vector<int16_t> clean;
    double slant = 1.01519;
    int firstRow = 0;
};

SentFax send(const faxsynth::Picture &chart, Sender sender, int phasingLines)
{
    faxsynth::FaxParams params;
    params.phasingLines = phasingLines;
    SentFax sent;
    sent.firstRow = phasingLines;
    if (sender == Sender::BenchEncoder) {
        sent.clean = faxsynth::synthesizeFax(chart, params);
        return sent;
    }
    faxsynth::EncoderStyle style = faxsynth::otherEncodersWays();
    if (sender == Sender::KeyedStartCentredPulse)
        style = {.pulse = faxsynth::PhasingPulse::StraddlingLineStart};
    if (sender == Sender::StartToneLineStartPulse)
        style.pulse = faxsynth::PhasingPulse::AtLineStart;
    if (sender == Sender::KeyedStartLineStartPulse)
        style = {.pulse = faxsynth::PhasingPulse::AtLineStart};
    sent.clean = faxsynth::encodeIndependently(chart, params, style);
    sent.slant = faxsynth::slantForLine(faxsynth::independentTiming(params, style).lineSeconds, params.lpm);
    sent.firstRow = phasingLines + (style.whiteLineAfterPhasing ? 1 : 0);
    return sent;
}

class PhasingConventions : public testing::TestWithParam<ConventionCase> { };

TEST_P(PhasingConventions, TwentySeedsAtTenAndTwentyDbAreReadInTheirConvention)
{
    const ConventionCase &c = GetParam();
    const faxsynth::Picture chart = faxsynth::testChart(1810, 40);
    // The bench encoder sends its usual 60 phasing lines, the other encoder 20.
    const SentFax sent = send(chart, c.sender, c.sender == Sender::BenchEncoder ? 60 : 20);
    faxsynth::EngineSession session;
    int right = 0;
    std::string wrong;
    for (double snr : {10.0, 20.0})
        for (uint32_t seed = 700; seed < 720; ++seed) {
            faxsynth::HfChannelParams channel;
            channel.condition = condition(c.condition);
            channel.snrDb = snr;
            channel.seed = seed;
            const faxsynth::DecodeResult result = decodeAudioOver(session, sent.clean, sent.slant, channel);
            const double edge =
                result.finished.empty() ? NAN : faxsynth::leftEdge(result.finished[0], chart, sent.firstRow);
            if (result.starts == 1 && result.finished.size() == 1 && std::fabs(edge) <= 10.0) {
                ++right;
                continue;
            }
            wrong += " " + std::to_string(static_cast<int>(snr)) + " dB seed " + std::to_string(seed) + ": " +
                std::to_string(result.starts) + " starts, " + std::to_string(result.finished.size()) +
                " pictures, left edge " + std::to_string(edge) + ";";
        }
    EXPECT_GE(right, c.leastRight) << "wrong:" << wrong;
}

INSTANTIATE_TEST_SUITE_P(Conditions, PhasingConventions,
                         testing::Values(ConventionCase{"good", Sender::BenchEncoder, 40},
                                         ConventionCase{"moderate", Sender::BenchEncoder, 40},
                                         ConventionCase{"poor", Sender::BenchEncoder, 40},
                                         ConventionCase{"flutter", Sender::BenchEncoder, 40},
                                         ConventionCase{"good", Sender::OtherEncodersWays, 39},
                                         ConventionCase{"moderate", Sender::OtherEncodersWays, 39},
                                         ConventionCase{"poor", Sender::OtherEncodersWays, 38},
                                         ConventionCase{"flutter", Sender::OtherEncodersWays, 39},
                                         ConventionCase{"good", Sender::KeyedStartCentredPulse, 39},
                                         ConventionCase{"moderate", Sender::KeyedStartCentredPulse, 39},
                                         ConventionCase{"poor", Sender::KeyedStartCentredPulse, 36},
                                         ConventionCase{"flutter", Sender::KeyedStartCentredPulse, 36}),
                         [](const testing::TestParamInfo<ConventionCase> &testCase) {
                             return testCase.param.condition + "_" + senderName(testCase.param.sender);
                         });

// A sender whose lines are 100 parts per million long or short (a sound
// card's clock) over two paths fading apart at 10 dB, with the slant as it
// comes: its phasing lines show how long its lines are, and the picture
// comes out straight (it slanted 0.18 columns a row: 14 columns between the
// rows measured, 75 apart). Faxes whose lines are as long as the slant lays
// them out are left as they are, through every standard condition. (Through
// the poor condition the pulse wanders too far from line to line for a fit
// to be clear, and nothing changes; faxbench counts twenty seeds each.)
TEST(FadingPaths, ThePictureFollowsTheSendersLineLengthThePhasingLinesShow)
{
    struct Case {
        std::string condition;
        double ppm;
        bool followed;
    };
    const faxsynth::Picture chart = faxsynth::testChart(1810, 120);
    faxsynth::EngineSession session;
    std::vector<char> log(DVD_SYSLOG_BLOCK);
    for (const Case &c : std::vector<Case>{{"moderate", 100.0, true},
                                           {"moderate", -100.0, true},
                                           {"flutter", 100.0, true},
                                           {"flutter", -100.0, true},
                                           {"good", 0.0, false},
                                           {"moderate", 0.0, false},
                                           {"poor", 0.0, false},
                                           {"flutter", 0.0, false}}) {
        faxsynth::FaxParams params;
        params.ppm = c.ppm;
        faxsynth::HfChannelParams channel;
        channel.condition = condition(c.condition);
        channel.snrDb = 10.0;
        channel.seed = 700;
        get_syslog_text(log.data()); // what was logged before
        const faxsynth::DecodeResult result =
            decodeAudioOver(session, faxsynth::synthesizeFax(chart, params), 1.01519, channel);
        const std::string which = c.condition + ", " + std::to_string(static_cast<int>(c.ppm)) + " ppm";
        get_syslog_text(log.data());
        EXPECT_EQ(std::strstr(log.data(), "the picture follows them") != nullptr, c.followed) << which;
        ASSERT_EQ(result.finished.size(), 1u) << which;
        const faxsynth::Alignment at = faxsynth::alignWithSource(result.finished[0], chart, params.phasingLines);
        const std::vector<uint8_t> aligned =
            faxsynth::alignedPicture(result.finished[0], at, chart.width, chart.height);
        EXPECT_NEAR(faxsynth::measureDrift(aligned, chart, 30), 0.0, 2.5) << which;
    }
}

// Faxes over fading paths whose control signals were each misread once: the
// other encoder's plain start tone faded for a second in its middle and was
// never heard (no start, no picture); a stop keyed at 450 Hz at 11025 Hz
// keys weakly at 675 Hz too (its edges fall half a sample apart from one
// cycle to the next), and with the stop's own keying faded down that was
// heard as a start at IOC 288 after the fax, a second picture of the stop
// and the black after it. And a plain start tone faded out 0.3 s before its
// end, the pulse beginning the line: the first half of a pulse far from
// where the start's end put the lines spread like the faded tone before it,
// and the pulse was taken to be centred (46 columns off). And centred
// pulses after a plain start tone and after a keyed start, each start's end
// and first pulse taken by a fade: the pulse was taken to begin the line
// (45 columns off); the stop, seen plainly, begins half a pulse into a row.
// And stops after a pulse beginning the line and a start not seen
// plainly, that a fade brings up 36 and 48 columns into a row: they show
// as little of the keying just before and as much just after as many
// stops half a pulse into a row after a keyed centred pulse, and must not
// move the picture (a sharp test loose enough for those moved these 45-46
// columns). And pulses that begin the line after a keyed start seen plainly where the
// pulse begins, the first pulse dimmed by a fade and its first half spread
// like the keying: the pulse was taken to be centred (45-47 columns off).
// And a stop after such a pulse and a start not seen plainly, coming out
// of a fade 37 columns into a row and three times as strong there as after
// (the contrast's level slow to rise with the signal): it moved the
// picture 45 columns. Each is one start and one picture, in place.
struct ControlSeedCase {
    std::string name;
    Sender sender;
    int rows;
    int phasingLines;
    std::string condition;
    double snrDb;
    uint32_t seed;
};

void PrintTo(const ControlSeedCase &seedCase, std::ostream *out)
{
    *out << seedCase.name;
}

class ControlSignalSeeds : public testing::TestWithParam<ControlSeedCase> { };

TEST_P(ControlSignalSeeds, GiveOneStartAndOnePictureInPlace)
{
    const ControlSeedCase &c = GetParam();
    const faxsynth::Picture chart = faxsynth::testChart(1810, c.rows);
    const SentFax sent = send(chart, c.sender, c.phasingLines);
    faxsynth::HfChannelParams channel;
    channel.condition = condition(c.condition);
    channel.snrDb = c.snrDb;
    channel.seed = c.seed;
    faxsynth::EngineSession session;
    const faxsynth::DecodeResult result = decodeAudioOver(session, sent.clean, sent.slant, channel);
    EXPECT_EQ(result.starts, 1);
    ASSERT_EQ(result.finished.size(), 1u);
    EXPECT_NEAR(static_cast<double>(result.finished[0].lineCount), sent.firstRow + c.rows, 1.0);
    // (A dozen rows are too few to place the picture by.)
    if (c.rows >= 40) {
        EXPECT_NEAR(faxsynth::leftEdge(result.finished[0], chart, sent.firstRow), 0.0, 10.0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ControlSignalSeeds,
    testing::Values(
        ControlSeedCase{"start_tone_faded_in_its_middle", Sender::OtherEncodersWays, 40, 20, "good", 10.0, 714},
        ControlSeedCase{"stop_keying_at_the_start_rate", Sender::BenchEncoder, 12, 60, "good", 20.0, 702},
        ControlSeedCase{"start_tone_faded_long_before_its_end", Sender::StartToneLineStartPulse, 40, 20, "good", 10.0,
                        831},
        ControlSeedCase{"centred_pulse_after_a_faded_start_tone", Sender::OtherEncodersWays, 40, 20, "moderate", 10.0,
                        798},
        ControlSeedCase{"centred_pulse_after_a_faded_keyed_start", Sender::KeyedStartCentredPulse, 40, 20, "flutter",
                        10.0, 780},
        ControlSeedCase{"pulse_beginning_the_line_stop_faded_in", Sender::BenchEncoder, 300, 60, "poor", 10.0, 978},
        ControlSeedCase{"pulse_beginning_the_line_stop_faded_in_late", Sender::BenchEncoder, 300, 60, "poor", 10.0,
                        986},
        ControlSeedCase{"pulse_beginning_the_line_after_a_keyed_start", Sender::KeyedStartLineStartPulse, 40, 20,
                        "good", 10.0, 742},
        ControlSeedCase{"pulse_beginning_the_line_after_a_keyed_start_in_flutter", Sender::KeyedStartLineStartPulse, 40,
                        20, "flutter", 10.0, 1014},
        ControlSeedCase{"pulse_beginning_the_line_stop_out_of_a_fade", Sender::KeyedStartLineStartPulse, 40, 20, "good",
                        20.0, 814}),

    [](const testing::TestParamInfo<ControlSeedCase> &testCase) { return testCase.param.name; });

// A sender whose stop does not begin where its last line ends: the last
// line's end sent again (late) or cut short (early) by some columns. A
// centred pulse after a plain start tone whose end a fade took (read in
// its convention all the same), and after one seen plainly: wherever the
// stop begins, the picture stays where its phasing lines put it. (A stop
// seen plainly half a pulse from a row's start can move a picture whose
// start did not show the convention: where it begins half a pulse early
// here, the picture read right would be moved.) And a stop sent in place
// whose first columns a fade hides, after a pulse that begins the line and
// a start whose end a fade took: it sets in plainly where the other
// convention puts the rows' starts, and the picture, its first phasing
// line showing the pulse whole, stays.
struct StopOffCase {
    std::string name;
    Sender sender;
    std::string condition;
    uint32_t seed;
    int columnsLate; // negative: early
    bool faded;      // the stop's own first columns faded out, not the line's end sent again
};

void PrintTo(const StopOffCase &stopCase, std::ostream *out)
{
    *out << stopCase.name;
}

// The fax with its stop moved by `columns` of a line, or its first
// `columns` faded out.
std::vector<int16_t> withStopMoved(std::vector<int16_t> audio, const faxsynth::LineTiming &timing, int rows,
                                   int columns, bool faded, double rate)
{
    const auto stop =
        static_cast<std::ptrdiff_t>(std::lround((timing.pictureBegin + rows * timing.lineSeconds) * rate));
    const auto count = static_cast<std::ptrdiff_t>(std::lround(std::abs(columns) * timing.lineSeconds * rate / 1810.0));
    const std::vector<int16_t> lineEnd(audio.begin() + stop - count, audio.begin() + stop);
    if (faded)
        std::fill(audio.begin() + stop, audio.begin() + stop + count, int16_t{0});
    else if (columns > 0)
        audio.insert(audio.begin() + stop, lineEnd.begin(), lineEnd.end());
    else
        audio.erase(audio.begin() + stop - count, audio.begin() + stop);
    return audio;
}

class StopOffTheRows : public testing::TestWithParam<StopOffCase> { };

TEST_P(StopOffTheRows, MovesNoPicture)
{
    const StopOffCase &c = GetParam();
    const faxsynth::Picture chart = faxsynth::testChart(1810, 40);
    faxsynth::FaxParams params;
    params.phasingLines = 20;
    const faxsynth::EncoderStyle style = faxsynth::otherEncodersWays();
    const SentFax sent = send(chart, c.sender, params.phasingLines);
    const faxsynth::LineTiming timing = faxsynth::independentTiming(params, style);
    faxsynth::HfChannelParams channel;
    channel.condition = condition(c.condition);
    channel.snrDb = 10.0;
    channel.seed = c.seed;
    faxsynth::EngineSession session;
    const faxsynth::DecodeResult result = decodeAudioOver(
        session, withStopMoved(sent.clean, timing, chart.height, c.columnsLate, c.faded, params.sampleRate), sent.slant,
        channel);
    EXPECT_EQ(result.starts, 1);
    ASSERT_EQ(result.finished.size(), 1u);
    EXPECT_NEAR(faxsynth::leftEdge(result.finished[0], chart, sent.firstRow), 0.0, 3.0);
}

INSTANTIATE_TEST_SUITE_P(
    Senders, StopOffTheRows,
    testing::Values(
        StopOffCase{"faded_start_stop_25_columns_early", Sender::OtherEncodersWays, "moderate", 780, -25, false},
        StopOffCase{"faded_start_stop_70_columns_early", Sender::OtherEncodersWays, "moderate", 780, -70, false},
        StopOffCase{"faded_start_stop_half_a_pulse_late", Sender::OtherEncodersWays, "moderate", 780, 45, false},
        StopOffCase{"plain_start_stop_half_a_pulse_early", Sender::OtherEncodersWays, "good", 801, -45, false},
        StopOffCase{"pulse_beginning_the_line_stop_onset_faded", Sender::StartToneLineStartPulse, "flutter", 862, 41,
                    true}),
    [](const testing::TestParamInfo<StopOffCase> &testCase) { return testCase.param.name; });

// Static crashes (5 a second, 30-sample bursts at 8 times the signal's rms)
// on a chart whose signal fades 20 dB down and back at 20 dB: a crash in a
// trough is far above the signal, and spoils the pixels it hits, not a
// stretch of text around them (it took the trellis's and the discriminator's
// measure of the signal down, and the rest of the trough's lines with it).
// Against the same fades without the crashes, they add no streak longer than
// 20 px: on these seeds a grey held across a crash's gap drew 23-28 px
// where the picture above it shows what was sent, and on the last the
// trellis drew it again in the line below, following the line before as it
// had decided it in the gap.
TEST(FadingPaths, StaticCrashesInFadesSpoilOnlyThePixelsTheyHit)
{
    faxsynth::EngineSession session;
    const faxsynth::FaxParams params;
    struct Case {
        uint32_t seed;
        int rows; // of the chart
    };
    for (const Case &c :
         std::vector<Case>{{900, 120}, {901, 120}, {909, 120}, {996, 120}, {928, 400}, {905, 400}, {913, 400}}) {
        const faxsynth::Picture chart = faxsynth::detailedChart(1810, c.rows);
        std::vector<uint8_t> fadesAlone;
        for (double clicksPerSecond : {0.0, 5.0}) {
            faxsynth::HfChannelParams channel;
            channel.slowFadeDb = 20.0;
            channel.snrDb = 20.0;
            channel.clicksPerSecond = clicksPerSecond;
            channel.seed = c.seed;
            const faxsynth::DecodeResult result = decodeOver(session, chart, channel);
            ASSERT_EQ(result.finished.size(), 1u) << c.seed << ", " << clicksPerSecond << " crashes a second";
            const faxsynth::Alignment alignment =
                faxsynth::alignWithSource(result.finished[0], chart, params.phasingLines);
            const std::vector<uint8_t> aligned =
                faxsynth::alignedPicture(result.finished[0], alignment, chart.width, chart.height);
            if (clicksPerSecond == 0.0) {
                fadesAlone = aligned;
                continue;
            }
            EXPECT_LE(faxsynth::streaks(aligned, chart).longest, 30) << c.seed;
            EXPECT_LE(faxsynth::streaksBeyond(aligned, fadesAlone, chart).longest, 20) << c.seed;
            EXPECT_GT(alignment.correlation, 0.75) << c.seed;
        }
    }
}
