// Synthesised faxes through the C interface, as the program receives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "EngineSession.h"
#include "Eventually.h"
#include "FaxSynth.h"
#include "QuitDeadline.h"
#include "ReferenceFax.h"
#include "ResidentMemory.h"
#include "divedovodorodo.h"

using namespace std::chrono_literals;
using faxsynth::EngineSession;

namespace {

// A recording of two faxes: a test chart, then its negative, each with 20
// phasing lines.
struct TwoFaxes {
    faxsynth::Picture first = faxsynth::testChart(1810, 60);
    faxsynth::Picture second = negativeOf(first);
    std::vector<int16_t> samples;

    explicit TwoFaxes(double snrDb = INFINITY)
    {
        faxsynth::FaxParams params;
        params.phasingLines = 20;
        params.snrDb = snrDb;
        samples = faxsynth::synthesizeFax(first, params);
        params.seed = 2;
        const std::vector<int16_t> more = faxsynth::synthesizeFax(second, params);
        samples.insert(samples.end(), more.begin(), more.end());
    }
    static faxsynth::Picture negativeOf(faxsynth::Picture picture)
    {
        for (uint8_t &grey : picture.grey)
            grey = static_cast<uint8_t>(255 - grey);
        return picture;
    }
};

std::string temporaryPath(const std::string &name)
{
    return (std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()) + ".wav")).string();
}

} // namespace

TEST(EngineEndToEnd, SynthesisedFaxWavDecodesToItsPicture)
{
    faxsynth::Picture picture = faxsynth::testChart(1810, 200);
    faxsynth::FaxParams params;
    params.snrDb = 20.0;
    std::string path = temporaryPath("engine-e2e");
    ASSERT_TRUE(faxsynth::writeWav(path, faxsynth::synthesizeFax(picture, params), 11025));
    std::vector<int16_t> samples = faxsynth::readWav(path).samples;
    std::filesystem::remove(path);

    EngineSession session;
    faxsynth::DecodeResult result = session.decode(samples, 11025);
    ASSERT_TRUE(result.completed);
    EXPECT_EQ(result.starts, 1);
    ASSERT_EQ(result.finished.size(), 1u);
    const faxsynth::ReceivedFax &fax = result.finished[0];
    EXPECT_NEAR(static_cast<double>(fax.lineCount), params.phasingLines + picture.height, 2.0);

    faxsynth::Alignment alignment = faxsynth::alignWithSource(fax, picture, params.phasingLines);
    EXPECT_NEAR(alignment.firstPictureRow, params.phasingLines, 1);
    EXPECT_GT(alignment.correlation, 0.95);
    EXPECT_LT(alignment.meanAbsoluteError, 20.0);

    int startTexts = 0;
    for (const std::string &text : result.messages)
        startTexts += text.rfind("Start", 0) == 0 ? 1 : 0;
    EXPECT_EQ(startTexts, 1);
    EXPECT_NE(result.messages.back().find("Stop tone"), std::string::npos) << result.messages.back();
}

TEST(EngineEndToEnd, EveryFaxOfAFileIsKeptUntilTheProgramHasSeenIt)
{
    const TwoFaxes recording;
    EngineSession session;
    faxsynth::DecodeResult result = session.decode(recording.samples, 11025);
    ASSERT_TRUE(result.completed);
    EXPECT_EQ(result.starts, 2);
    ASSERT_EQ(result.finished.size(), 2u);
    EXPECT_GT(faxsynth::alignWithSource(result.finished[0], recording.first, 20).correlation, 0.9);
    EXPECT_GT(faxsynth::alignWithSource(result.finished[1], recording.second, 20).correlation, 0.9);
}

// A recording handed over in blocks, the engine taking each when it has room,
// decodes to the very pictures it gives when handed over whole, bit for bit,
// however the blocks cut it (the program hands a 24-bit file over in blocks of
// 349525 samples): on a clean signal and at 0 dB, where the decoder narrows
// its channel and decides by the trellis.
TEST(EngineEndToEnd, ARecordingInBlocksDecodesToThePicturesItGivesWhole)
{
    const auto differingPixels = [](const faxsynth::ReceivedFax &a, const faxsynth::ReceivedFax &b) {
        size_t count = 0;
        for (size_t i = 0; i < std::min(a.grey.size(), b.grey.size()); ++i)
            count += a.grey[i] != b.grey[i] ? 1 : 0;
        return count;
    };

    for (double snr : {15.0, 0.0}) {
        const std::vector<int16_t> samples = TwoFaxes(snr).samples;
        EngineSession session;
        const faxsynth::DecodeResult whole = session.decode(samples, 11025);
        ASSERT_TRUE(whole.completed);
        ASSERT_EQ(whole.finished.size(), 2u) << snr << " dB";
        for (size_t blockSamples : {size_t{777}, size_t{4095}, size_t{100000}, size_t{349525}, samples.size()}) {
            const faxsynth::DecodeResult blocks = session.decode(samples, 11025, 120.0, {}, blockSamples);
            ASSERT_TRUE(blocks.completed) << blockSamples;
            EXPECT_EQ(blocks.starts, whole.starts) << blockSamples;
            ASSERT_EQ(blocks.finished.size(), whole.finished.size()) << blockSamples;
            for (size_t i = 0; i < whole.finished.size(); ++i) {
                ASSERT_EQ(blocks.finished[i].lineCount, whole.finished[i].lineCount) << blockSamples;
                EXPECT_EQ(differingPixels(blocks.finished[i], whole.finished[i]), 0u)
                    << "picture " << i << " at " << snr << " dB, blocks of " << blockSamples;
            }
        }
    }
}

// Fine detail is not noise: two-pixel black and white stripes keep their
// contrast on a clean signal whether they cover a narrow patch or most of the
// line, and much of it at 10 dB, where the channel is narrowed against the
// noise everywhere but where the lines repeat the stripes.
TEST(EngineEndToEnd, TwoPixelStripesKeepTheirContrastOverAnyWidth)
{
    for (auto [snr, least] : {std::pair{double(INFINITY), 200.0}, std::pair{10.0, 80.0}})
        for (int width : {100, 900, 1700}) {
            faxsynth::Picture picture = faxsynth::testChart(1810, 40);
            faxsynth::drawStripes(picture, 60, width, 8, 32);
            faxsynth::FaxParams params;
            params.phasingLines = 20;
            params.snrDb = snr;
            EngineSession session;
            faxsynth::DecodeResult result = session.decode(faxsynth::synthesizeFax(picture, params), 11025);
            ASSERT_EQ(result.finished.size(), 1u) << width;
            faxsynth::Alignment alignment = faxsynth::alignWithSource(result.finished[0], picture, params.phasingLines);
            std::vector<uint8_t> received =
                faxsynth::alignedPicture(result.finished[0], alignment, picture.width, picture.height);
            EXPECT_GE(faxsynth::stripeContrast(received, picture.width, 60, width, 10, 30), least)
                << "stripes over " << width << " columns, " << snr << " dB";
        }
}

// A clean recording from another encoder (its own timing, exact phase, lines
// of 5512.5 samples) comes out as sharp as a plain demodulator makes it that
// is told where every picture element lies, and where it was sent, whether
// its phasing pulse begins each line or straddles the line start: each raw
// sample takes its column's own mean frequency from the channel, with no
// share of its neighbours (the phase steps of the channel's samples each
// straddled two elements, which blurred the chart by about a column: 0.012
// short of the ideal demodulator's correlation), and a pulse centred on the
// line start places the lines at its middle (they came 1.7 columns left).
TEST(EngineEndToEnd, ACleanRecordingKeepsTheDetailOfAnIdealTimingDemodulator)
{
    constexpr int kPhasingLines = 30;
    EngineSession session;
    for (faxsynth::PhasingPulse pulse :
         {faxsynth::PhasingPulse::AtLineStart, faxsynth::PhasingPulse::StraddlingLineStart})
        for (const faxsynth::Picture &picture : {faxsynth::detailedChart(1810, 160), faxsynth::barPattern(1810, 60)}) {
            const bool straddling = pulse == faxsynth::PhasingPulse::StraddlingLineStart;
            faxsynth::FaxParams params;
            params.phasingLines = kPhasingLines;
            const std::vector<int16_t> audio = faxsynth::encodeIndependently(picture, params, {.pulse = pulse});
            const faxsynth::DecodeResult result = session.decode(audio, 11025);
            ASSERT_EQ(result.finished.size(), 1u) << picture.height << " rows, straddling " << straddling;
            faxsynth::Alignment sent;
            sent.firstPictureRow = kPhasingLines;
            const double engine = faxsynth::correlation(
                faxsynth::alignedPicture(result.finished[0], sent, picture.width, picture.height), picture.grey);
            const double ideal = faxsynth::correlation(
                faxsynth::demodulateWithIdealTiming(audio, params.sampleRate, faxsynth::independentTiming(params),
                                                    picture.width, picture.height),
                picture.grey);
            EXPECT_GT(engine, ideal - 0.01) << picture.height << " rows, straddling " << straddling;
            EXPECT_NEAR(faxsynth::columnOffset(result.finished[0], picture, kPhasingLines), 0.0, 0.5)
                << picture.height << " rows, straddling " << straddling;
        }
}

// Where the discriminator nears its threshold and below, the trellis
// decides the picture, from the first fax a fresh engine hears (its channel
// begins with zeros, which once left the trellis dead and the picture
// black); at 5 dB it finds more than the discriminator (0.96 there).
TEST(EngineEndToEnd, AWeakFaxComesOutOfAFreshEngine)
{
    for (auto [snr, least] : {std::pair{-1.0, 0.9}, std::pair{5.0, 0.97}}) {
        const faxsynth::Picture picture = faxsynth::testChart(1810, 150);
        faxsynth::FaxParams params;
        params.phasingLines = 20;
        params.snrDb = snr;
        EngineSession session;
        const faxsynth::DecodeResult result = session.decode(faxsynth::synthesizeFax(picture, params), 11025);
        ASSERT_EQ(result.finished.size(), 1u) << snr << " dB";
        EXPECT_GT(faxsynth::alignWithSource(result.finished[0], picture, params.phasingLines).correlation, least)
            << snr << " dB";
    }
}

// Real audio off the air that is not fax (SSTV in the fax band, FT8, CW,
// ALE, HFDL, digital modes, receiver noise) holds no start and no stop:
// waiting in Auto mode, the engine begins no picture in any of it; with Free
// Run on as well, the picture free run paints ends only with the recording
// (a stop signal heard would end it before), and is reported finished when it
// is long enough to be a picture of its own.
TEST(EngineEndToEnd, OffAirAudioThatIsNotFaxHoldsNoStartAndNoStop)
{
    const std::vector<std::string> paths = faxsynth::offAirRecordings();
    if (paths.empty())
        GTEST_SKIP() << "no off-air recordings beside the sources (or in RIVADUR_REAL_AUDIO)";
    EngineSession session;
    for (const bool freeRun : {false, true}) {
        SetFaxSettings(0, 0, 0, 1, freeRun ? 1 : 0, 1.01519);
        for (const std::string &path : paths) {
            SCOPED_TRACE(path + (freeRun ? ", free run" : ""));
            const faxsynth::Recording recording = faxsynth::readWav(path);
            ASSERT_FALSE(recording.samples.empty()) << "not a 16-bit PCM WAV file";
            DoFaxStop();
            const faxsynth::DecodeResult result = session.decode(recording.samples, recording.sampleRate);
            ASSERT_TRUE(result.completed);
            EXPECT_EQ(result.startSignals, 0);
            EXPECT_EQ(result.starts, freeRun ? 1 : 0) << "free run's one picture";
            const double rows = 2.0 * static_cast<double>(recording.samples.size()) / recording.sampleRate;
            const bool aPicture = freeRun && rows >= 120.0;
            EXPECT_EQ(result.finished.size(), aPicture ? 1u : 0u) << rows << " rows";
            if (freeRun) {
                EXPECT_NEAR(static_cast<double>(GetFaxLineCount()), rows, 2.0) << "the whole recording, one picture";
            }
            for (const std::string &text : result.messages)
                EXPECT_EQ(text.rfind("Stop tone", 0), std::string::npos) << text;
        }
    }
}

struct EndCase {
    const char *name;
    double rate;
    int lpm;
    faxsynth::ControlForm form;
    double snrDb;
};

// The picture's columns sit where they were sent, to a column: the phasing
// lines place the picture exactly where the start signal's end cannot (a few
// samples late on a clean signal, up to a hundred in noise), and a fax
// without phasing lines keeps the place its start signal gives it.
TEST(EngineEndToEnd, PictureColumnsSitWhereTheyWereSent)
{
    struct Case {
        double snrDb;
        uint32_t seed;
        int phasingLines;
    };
    EngineSession session;
    faxsynth::Picture chart = faxsynth::testChart(1810, 40);
    for (Case c : {Case{INFINITY, 1, 60}, Case{INFINITY, 1, 20}, Case{INFINITY, 1, 0}, Case{-4.0, 3003, 60},
                   Case{-4.0, 3004, 20}}) {
        faxsynth::FaxParams params;
        params.snrDb = c.snrDb;
        params.seed = c.seed;
        params.phasingLines = c.phasingLines;
        faxsynth::DecodeResult result = session.decode(faxsynth::synthesizeFax(chart, params), 11025);
        ASSERT_EQ(result.finished.size(), 1u) << c.snrDb << " dB, seed " << c.seed;
        EXPECT_NEAR(faxsynth::columnOffset(result.finished[0], chart, c.phasingLines), 0.0, 1.5)
            << c.snrDb << " dB, seed " << c.seed << ", " << c.phasingLines << " phasing lines";
    }
}

// The picture ends where the stop signal begins: the last transmitted line
// (black, after a white one) is in the finished picture whole, to within a few
// columns, and nothing of the stop signal follows it.
TEST(EngineEndToEnd, PictureEndsWhereTheStopSignalBegins)
{
    faxsynth::Picture picture = faxsynth::testChart(1810, 40);
    for (int x = 0; x < picture.width; ++x) {
        picture.at(x, picture.height - 2) = 255;
        picture.at(x, picture.height - 1) = 0;
    }
    for (const EndCase &c : {EndCase{"keyed", 11025.0, 120, faxsynth::ControlForm::Keyed, INFINITY},
                             EndCase{"keyed noisy", 48000.0, 120, faxsynth::ControlForm::Keyed, 20.0},
                             EndCase{"tones", 8000.0, 120, faxsynth::ControlForm::AudioTone, INFINITY},
                             EndCase{"60 lpm", 11025.0, 60, faxsynth::ControlForm::Keyed, INFINITY}}) {
        faxsynth::FaxParams params;
        params.sampleRate = c.rate;
        params.lpm = c.lpm;
        params.controlForm = c.form;
        params.snrDb = c.snrDb;
        params.phasingLines = 20;
        EngineSession session;
        session.configure(1.01519, c.lpm);
        faxsynth::DecodeResult result =
            session.decode(faxsynth::synthesizeFax(picture, params), static_cast<int>(c.rate));
        ASSERT_EQ(result.finished.size(), 1u) << c.name;
        const std::vector<uint8_t> &grey = result.finished[0].grey;

        // The last dark run of the picture's pixels, row after row.
        auto dark = [&](size_t i) { return grey[i] < 100; };
        size_t end = grey.size();
        while (end > 0 && !dark(end - 1))
            --end;
        size_t begin = end;
        while (begin > 0 && (dark(begin - 1) || (begin > 1 && dark(begin - 2)))) // a noisy pixel may break it
            --begin;
        ASSERT_GT(end, 0u) << c.name;
        EXPECT_NEAR(static_cast<double>(end - begin), 1810.0, 4.0) << c.name << ": the last line";
        size_t whiteAfter = 0;
        for (size_t i = end; i < grey.size(); ++i)
            whiteAfter += grey[i] >= 200 ? 1 : 0;
        EXPECT_EQ(whiteAfter, grey.size() - end) << c.name << ": the stop signal follows the last line";
    }
}

// Automatic mode with free run: free run paints the lead-in until the start
// signal finishes that picture and begins the fax; the stop signal ends the
// fax and free run paints on until the recording ends. Each fax is finished
// once; a stretch of free run between faxes only when it is long enough to be
// a picture of its own (a fax sent without a start signal), not the few rows
// around the signals. Every picture reports its start; the fax's alone was
// begun by a start signal.
TEST(EngineEndToEnd, AutomaticFreeRunRecordingFinishesEachPictureOnce)
{
    faxsynth::Picture picture = faxsynth::testChart(1810, 60);
    for (double leadSeconds : {2.0, 70.0}) {
        faxsynth::FaxParams params;
        params.phasingLines = 20;
        params.leadSeconds = leadSeconds;
        EngineSession session;
        SetFaxSettings(0, 0, 0, 1, 1, 1.01519);
        faxsynth::DecodeResult result = session.decode(faxsynth::synthesizeFax(picture, params), 11025);
        ASSERT_TRUE(result.completed) << "the recording never finished";
        EXPECT_EQ(result.startSignals, 1);
        EXPECT_EQ(result.starts, 3) << "free run before the fax, the fax, free run after it";
        const double leadLines = 2.0 * (params.leadSeconds + params.startSeconds);
        const bool leadIsAPicture = leadLines >= 120.0;
        ASSERT_EQ(result.finished.size(), leadIsAPicture ? 2u : 1u) << leadSeconds << " s before the fax";
        if (leadIsAPicture) {
            EXPECT_NEAR(static_cast<double>(result.finished.front().lineCount), leadLines, 2.0);
        }
        const faxsynth::ReceivedFax &fax = result.finished.back();
        EXPECT_NEAR(static_cast<double>(fax.lineCount), params.phasingLines + picture.height, 2.0);
        EXPECT_GT(faxsynth::alignWithSource(fax, picture, params.phasingLines).correlation, 0.9);
        EXPECT_GT(GetFaxLineCount(), 10) << "free run paints after the fax";
    }
}

// A recording cut off inside a fax ends that fax: at its end the fax is
// reported finished with the rows it has; stopped by the user it ends
// unreported. Either way what comes next starts clear: noise paints nothing,
// and the next recording's fax is received whole, as the only picture.
// The user stops a recording handed over in blocks once the engine has
// decoded the part inside the fax, and no sooner or later however busy the
// machine.
TEST(EngineEndToEnd, ARecordingCutInsideAFaxEndsItAndTheNextStartsClear)
{
    const faxsynth::Picture picture = faxsynth::testChart(1810, 100);
    faxsynth::FaxParams params;
    params.phasingLines = 20;
    const std::vector<int16_t> whole = faxsynth::synthesizeFax(picture, params);
    constexpr int kLinesBeforeTheCut = 40; // picture lines, after the phasing lines
    const double cutSeconds =
        faxsynth::timelineFor(picture, params).pictureBegin + kLinesBeforeTheCut * 60.0 / params.lpm;
    const std::vector<int16_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cutSeconds * 11025));
    const std::vector<int16_t> noise = faxsynth::synthesizeNoise(20.0, 11025, 20.0, 7);
    char unused[DVD_TEXT_BLOCK];

    struct RecordingEnd {
        const char *name;
        bool stoppedByTheUser;
    };
    for (const RecordingEnd &c : {RecordingEnd{"ran to its end", false}, RecordingEnd{"stopped", true}}) {
        EngineSession session;
        int starts = 0;
        std::vector<faxsynth::ReceivedFax> finished;
        const auto poll = [&] {
            starts += GetFaxStartTime(unused) != 0 ? 1 : 0;
            if (GetFaxSavedReadyTime(unused) != 0)
                finished.push_back(session.snapshot(GetFaxLineCount()));
        };
        if (c.stoppedByTheUser) {
            // The whole fax announced, its part before the cut handed over.
            ASSERT_EQ(StartFaxDecodeBlocks(static_cast<int64_t>(whole.size()), 0, 11025), 0);
            ASSERT_EQ(FaxDecodeNextBlock(static_cast<int64_t>(cut.size()), cut.data()), 0);
            const double cutTenths = 1000.0 * static_cast<double>(cut.size()) / static_cast<double>(whole.size());
            ASSERT_TRUE(faxsynth::whileEngineMoves([&] {
                poll();
                return StillDecodingFaxBlock() >= cutTenths;
            })) << c.name
                << ": decoded " << StillDecodingFaxBlock() / 10.0 << "% of " << cutTenths / 10.0 << "%";
            ASSERT_EQ(StopFaxDecodeBlock(), 0);
            poll();
        } else {
            const faxsynth::DecodeResult first = session.decode(cut, 11025);
            ASSERT_TRUE(first.completed) << c.name;
            starts = first.starts;
            finished = first.finished;
        }
        EXPECT_EQ(starts, 1) << c.name;
        const int64_t linesOfTheCutFax = GetFaxLineCount();
        ASSERT_LT(linesOfTheCutFax, params.phasingLines + picture.height - 10) << c.name << ": cut inside the fax";
        if (c.stoppedByTheUser) {
            EXPECT_EQ(finished.size(), 0u) << c.name << ": a stopped fax is not reported";
        } else {
            ASSERT_EQ(finished.size(), 1u) << c.name << ": the cut fax is reported at the recording's end";
            EXPECT_NEAR(static_cast<double>(finished[0].lineCount), params.phasingLines + kLinesBeforeTheCut, 2.0);
        }

        const faxsynth::DecodeResult between = session.decode(noise, 11025);
        ASSERT_TRUE(between.completed) << c.name;
        EXPECT_EQ(between.finished.size(), 0u) << c.name;
        EXPECT_EQ(GetFaxLineCount(), linesOfTheCutFax) << c.name << ": noise goes on as no fax's lines";

        const faxsynth::DecodeResult next = session.decode(whole, 11025);
        ASSERT_TRUE(next.completed) << c.name;
        EXPECT_EQ(next.starts, 1) << c.name;
        ASSERT_EQ(next.finished.size(), 1u) << c.name << ": the earlier fax is not finished again";
        EXPECT_NEAR(static_cast<double>(next.finished[0].lineCount), params.phasingLines + picture.height, 2.0)
            << c.name;
        const faxsynth::Alignment alignment = faxsynth::alignWithSource(next.finished[0], picture, params.phasingLines);
        EXPECT_NEAR(alignment.firstPictureRow, params.phasingLines, 1) << c.name;
        EXPECT_GT(alignment.correlation, 0.95) << c.name;
    }
}

TEST(EngineEndToEnd, QuitStopsEveryThreadAndLeavesTheBuffersAlone)
{
    quitsInAProcessOfItsOwn([] {
        EngineSession session;
        SetFaxSettings(0, 0, 0, 1, 1, 1.01519);
        std::vector<int16_t> noise = faxsynth::synthesizeNoise(1500.0, 8000.0, 10.0, 11);
        ASSERT_EQ(FaxDecodeBlock(static_cast<int64_t>(noise.size()), noise.data(), 0, 8000), 0);
        ASSERT_TRUE(faxsynth::whileEngineMoves([] { return GetFaxLineCount() >= 10; })) << "rows to repaint";
        SetFaxSettings(10, 0, 1, 1, 1, 1.0); // a repaint may be under way

        EXPECT_EQ(quitWithoutHanging(), 0);

        std::vector<uint8_t> raw = session.rawBuffer();
        std::vector<uint8_t> bitmap = session.bitmap();
        std::this_thread::sleep_for(100ms);
        EXPECT_TRUE(raw == session.rawBuffer());
        EXPECT_TRUE(bitmap == session.bitmap());

        EXPECT_EQ(StillDecodingFaxBlock(), 0.0);
        EXPECT_EQ(GetFaxLineCount(), 0);
        EXPECT_LT(FaxDecodeBlock(static_cast<int64_t>(noise.size()), noise.data(), 0, 8000), 0);
        EXPECT_LT(DoFaxStart(), 0);
        EXPECT_LT(SetFaxSettings(0, 0, 0, 1, 0, 1.01519), 0);
        EXPECT_EQ(QuitFaxStuff(), 0);
        std::vector<char> text(DVD_TEXT_BLOCK, 0);
        EXPECT_EQ(GetFaxMessage(text.data()), 0);
        EXPECT_STRNE(text.data(), "");
    });
}

// An unthrottled caller changing every setting and sending commands as fast as
// it can while a long recording decodes with many rows to repaint: decoding
// goes on, memory stays bounded, the latest settings win, and QuitFaxStuff
// still returns. The storm lasts until decoding has moved on and the caller
// has made its calls, however fast the machine does either (how fast is a
// figure of faxbench); only a stall reaches the bound.
TEST(EngineEndToEnd, SettingsStormNeitherStallsDecodingNorGrowsMemoryNorDelaysQuit)
{
    quitsInAProcessOfItsOwn([] {
        constexpr auto kStalled = 240s;
        const auto secondsSince = [](std::chrono::steady_clock::time_point from) {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
        };
        EngineSession session;
        SetFaxSettings(0, 0, 0, 1, 1, 1.01519); // free run: rows from the first sample
        std::vector<int16_t> noise = faxsynth::synthesizeNoise(1990.0, 8000.0, 10.0, 12);
        const auto began = std::chrono::steady_clock::now();
        ASSERT_EQ(FaxDecodeBlock(static_cast<int64_t>(noise.size()), noise.data(), 0, 8000), 0);
        ASSERT_TRUE(faxsynth::whileEngineMoves([] { return GetFaxLineCount() >= 500; }))
            << GetFaxLineCount() / secondsSince(began) << " rows a second before the storm";

        std::atomic<bool> storming{true};
        std::atomic<int64_t> calls{0};
        std::thread caller([&] { faxsynth::stormSettings(storming, calls); });
        const int64_t memoryBefore = residentBytes();
        const int64_t linesBefore = GetFaxLineCount();
        const auto stormBegan = std::chrono::steady_clock::now();
        // Enough calls that a queue keeping every request (four a call) would
        // pass the memory bound; where the resident size tells nothing, a storm.
        constexpr int64_t kStormCalls = kResidentMemoryTellsUse ? 1'000'000 : 20'000;
        // The caller's calls count as news too: they stop only when the engine hangs.
        faxsynth::EngineStallWatch watch(60.0);
        bool decodedAndCalled = false;
        while (!decodedAndCalled && watch.moving(calls.load())) {
            const bool decoded = GetFaxLineCount() >= linesBefore + 100 || StillDecodingFaxBlock() == 0.0;
            decodedAndCalled = decoded && calls.load() >= kStormCalls;
            std::this_thread::sleep_for(2ms);
        }
        const double stormSeconds = secondsSince(stormBegan);
        EXPECT_TRUE(decodedAndCalled) << "in " << stormSeconds
                                      << " s of the storm: " << (GetFaxLineCount() - linesBefore) / stormSeconds
                                      << " rows a second, " << calls.load() / stormSeconds << " calls a second";
        if (kResidentMemoryTellsUse) {
            EXPECT_LT(residentBytes() - memoryBefore, int64_t{64} << 20) << "after " << calls.load() << " calls";
        }

        // The latest settings win once the caller stops.
        storming = false;
        caller.join();
        ASSERT_EQ(SetFaxSettings(50, 0, 1, 1, 1, 1.0), 0);
        const std::vector<uint8_t> &raw = session.rawBuffer();
        const std::vector<uint8_t> &bitmap = session.bitmap();
        EXPECT_TRUE(eventually(
            [&] {
                return bitmap[(100 * 1810 + 7) * 4] == 255 - raw[100 * 1810 + 7 + 50] &&
                    bitmap[(400 * 1810 + 9) * 4] == 255 - raw[400 * 1810 + 9 + 50];
            },
            kStalled));

        storming = true;
        std::thread again([&] {
            for (int64_t i = 0; storming; ++i)
                SetFaxSettings(i % 50, 0, i & 1, 1, 1, 1.0 + static_cast<double>(i % 100) * 1e-4);
        });
        EXPECT_EQ(quitWithoutHanging(), 0);
        storming = false;
        again.join();
    });
}

// An IOC 288 fax (905 picture elements a line, each two columns wide) lies
// where it was sent, to a small share of a column: phasing places it as it
// places any fax (it came 0.3 columns left at 20 dB).
TEST(EngineEndToEnd, AnIoc288PictureLiesWhereItWasSent)
{
    const faxsynth::Picture chart = faxsynth::testChart(905, 120);
    EngineSession session;
    for (uint32_t seed : {1u, 2u}) {
        faxsynth::FaxParams params;
        params.ioc = 288;
        params.snrDb = 20.0;
        params.seed = seed;
        const faxsynth::DecodeResult result = session.decode(faxsynth::synthesizeFax(chart, params), 11025);
        ASSERT_EQ(result.finished.size(), 1u) << seed;
        EXPECT_NEAR(faxsynth::columnOffset(result.finished[0], chart, params.phasingLines, 6), 0.0, 0.15) << seed;
    }
}
