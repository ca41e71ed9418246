// The engine object itself: live audio takes the same way into the decoder
// as recorded audio, without waiting for the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Engine.h"
#include "Eventually.h"
#include "FaxSynth.h"
#include "ResidentMemory.h"
#include "SatelliteLineDecoder.h"
#include "divedovodorodo.h"

namespace {

// Stands in for the APT decoder: two lines a second of audio, whatever it
// hears, each a line of the source picture in turn (mid grey past its end).
class SatelliteLinesOf : public dvd::SatelliteLineDecoder {
public:
    explicit SatelliteLinesOf(const faxsynth::Picture *source = nullptr) : source_(source) { }
    void reset(double sampleRate) override
    {
        linesPerSample_ = 2.0 / sampleRate;
        owed_ = 0.0;
        line_ = 0;
    }
    void process(const float *, size_t count, std::vector<uint8_t> &lines) override
    {
        for (owed_ += static_cast<double>(count) * linesPerSample_; owed_ >= 1.0; owed_ -= 1.0, ++line_) {
            if (source_ && line_ < source_->height)
                lines.insert(lines.end(), source_->grey.begin() + static_cast<std::ptrdiff_t>(line_) * dvd::kColumns,
                             source_->grey.begin() + static_cast<std::ptrdiff_t>(line_ + 1) * dvd::kColumns);
            else
                lines.insert(lines.end(), dvd::kColumns, 128);
        }
    }
    void finish(std::vector<uint8_t> &) override { }

private:
    const faxsynth::Picture *source_;
    double linesPerSample_ = 0.0;
    double owed_ = 0.0;
    int line_ = 0;
};

struct EngineFixture : testing::Test {
    EngineFixture() : raw(dvd::kRawBytes), bitmap(static_cast<size_t>(dvd::kColumns) * dvd::kRows * 4)
    {
        engine.createBackgroundThread(raw.data());
        engine.setBitmap(bitmap.data(), dvd::kColumns * 4, 4);
        engine.setSettings({0, 0, 0, 1, 0, dvd::kRawPerColumn});
    }

    void pushLive(const std::vector<int16_t> &audio, double rate)
    {
        constexpr size_t kPeriod = 1024; // what a sound card callback hands over
        for (size_t first = 0; first < audio.size(); first += kPeriod) {
            size_t count = std::min(kPeriod, audio.size() - first);
            ASSERT_EQ(engine.pushSamples(audio.data() + first, count, rate, dvd::AudioSource::Live), count);
        }
    }

    std::vector<uint8_t> raw;
    std::vector<uint8_t> bitmap;
    dvd::Engine engine;
};

} // namespace

// A picture that fills the bitmap (a short one here: 30 rows, 15 seconds at
// 120 lines a minute) is reported finished in every mode, and reception goes
// on into the next picture, except in automatic mode, which waits for the
// next start signal. A stretch of free run between faxes shorter than a
// picture is not reported. The program reads each finished time as it
// comes; the test ends when the engine reports the recording decoded.
TEST(EngineFullPicture, IsFinishedInEveryModeAndTheNextBegins)
{
    constexpr int64_t kShortRows = 30;
    constexpr double kRate = 8000.0;
    const std::vector<int16_t> noise = faxsynth::synthesizeNoise(40.0, kRate, 10.0, 3); // 80 rows
    struct Case {
        const char *mode;
        dvd::FaxSettingsTuple settings;
        bool pressStart;
        std::vector<int64_t> finishedRows;
        const char *statusAtEnd;
    };
    const std::vector<Case> cases = {
        {"free run", {0, 0, 0, 0, 1, dvd::kRawPerColumn}, false, {30, 30, 20}, "Stopped"},
        {"after Start", {0, 0, 0, 0, 0, dvd::kRawPerColumn}, true, {30, 30, 20}, "Stopped"},
        {"satellite", {0, 2, 0, 0, 0, dvd::kRawPerColumn}, true, {30, 30, 20}, "Stopped"},
        {"automatic free run", {0, 0, 0, 1, 1, dvd::kRawPerColumn}, false, {30, 30}, "Stopped"},
        {"automatic after Start", {0, 0, 0, 1, 0, dvd::kRawPerColumn}, true, {30}, "Picture full"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        std::vector<uint8_t> raw(dvd::kRawBytes);
        std::vector<uint8_t> bitmap(static_cast<size_t>(dvd::kColumns) * kShortRows * 4);
        dvd::Engine engine;
        engine.createBackgroundThread(raw.data());
        ASSERT_EQ(engine.setBitmap(bitmap.data(), dvd::kColumns * 4, 4, kShortRows), 0);
        engine.setSatelliteDecoder(std::make_unique<SatelliteLinesOf>());
        engine.setSettings(c.settings);
        if (c.pressStart)
            engine.startFax();
        ASSERT_EQ(engine.decodeFile(static_cast<int64_t>(noise.size()), noise.data(), 0, static_cast<int64_t>(kRate)),
                  0);
        std::vector<int64_t> finishedRows;
        for (bool decoding = true; decoding;) {
            decoding = engine.fileProgress() != 0.0; // the last finished time is read after the end
            if (engine.takeFinishedTime() != 0)
                finishedRows.push_back(engine.lineCount());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(finishedRows, c.finishedRows) << "no row is lost where one picture ends and the next begins";
        std::vector<char> text(DVD_TEXT_BLOCK);
        engine.message(text.data(), text.size());
        EXPECT_EQ(std::string(text.data()).rfind(c.statusAtEnd, 0), 0u) << text.data();
    }
}

// The turn after a full picture, at the real size: a fax sent without start
// or stop signals, 4040 lines long, each line its own pattern of 10-pixel
// blocks, in free run and after Start, and as many satellite lines, decoded
// as a recording and live while the program polls every block as its tick
// does. The picture after the full one goes on with the line after the full
// one's last, its columns where the full one's were, and each picture
// reports its start: the one after the full picture began as that finished.
TEST(EngineTurn, ThePictureAfterAFullOneGoesOnWithTheNextLineInItsColumns)
{
    constexpr int kPlaced = 8; // rows placed together in the source
    const faxsynth::Picture source = faxsynth::blockLines(dvd::kColumns, dvd::kRows + 40, 10, 44);
    faxsynth::FaxParams params;
    params.sampleRate = 8000.0;
    params.leadSeconds = params.startSeconds = params.stopSeconds = params.blackAfterStopSeconds = 0.0;
    params.tailSeconds = 0.0;
    params.phasingLines = 0;
    const std::vector<int16_t> fax = faxsynth::synthesizeFax(source, params);
    const std::vector<int16_t> quiet(static_cast<size_t>(source.height / 2.0 * 2000.0) + 1000, 0); // 2000 Hz
    struct Case {
        const char *mode;
        dvd::FaxSettingsTuple settings;
        bool pressStart;
        dvd::AudioSource source;
    };
    const dvd::FaxSettingsTuple freeRun{0, 0, 0, 0, 1, dvd::kRawPerColumn};
    const dvd::FaxSettingsTuple manual{0, 0, 0, 0, 0, dvd::kRawPerColumn};
    const dvd::FaxSettingsTuple satellite{0, 2, 0, 0, 0, dvd::kRawPerColumn};
    // A case that fails stops there; the others still run.
    const auto receiveTheTurn = [&](const Case &c) {
        std::vector<uint8_t> raw(dvd::kRawBytes);
        std::vector<uint8_t> bitmap(static_cast<size_t>(dvd::kColumns) * dvd::kRows * 4);
        dvd::Engine engine;
        engine.createBackgroundThread(raw.data());
        ASSERT_EQ(engine.setBitmap(bitmap.data(), dvd::kColumns * 4, 4), 0);
        engine.setSatelliteDecoder(std::make_unique<SatelliteLinesOf>(&source));
        engine.setSettings(c.settings);
        if (c.pressStart)
            engine.startFax();
        const bool satelliteMode = c.settings.faxType == 2;
        const std::vector<int16_t> &audio = satelliteMode ? quiet : fax;
        const double rate = satelliteMode ? 2000.0 : params.sampleRate;

        std::vector<faxsynth::ReceivedFax> pictures; // each finished one, then the one under way
        std::vector<int64_t> finishes;
        struct Start {
            int64_t time;
            std::string begunBy;
            size_t finishedBefore; // pictures
        };
        std::vector<Start> starts;
        const auto picture = [&] {
            faxsynth::ReceivedFax received;
            received.lineCount = engine.lineCount();
            for (size_t i = 0; i < static_cast<size_t>(received.lineCount) * dvd::kColumns; ++i)
                received.grey.push_back(bitmap[4 * i]);
            return received;
        };
        const auto poll = [&] { // in the program's order: the start, then the finish
            char begunBy[DVD_TEXT_BLOCK] = {};
            if (const int64_t start = engine.takeStartTime(begunBy, sizeof begunBy))
                starts.push_back({start, begunBy, finishes.size()});
            if (const int64_t finished = engine.takeFinishedTime()) {
                pictures.push_back(picture());
                finishes.push_back(finished);
            }
        };
        constexpr size_t kPeriod = 1024;
        for (size_t at = 0; at < audio.size();) {
            at += engine.pushSamples(audio.data() + at, std::min(kPeriod, audio.size() - at), rate, c.source);
            poll();
        }
        pictures.push_back(picture());

        ASSERT_GE(pictures.size(), 2u);
        ASSERT_EQ(pictures[0].lineCount, dvd::kRows);
        ASSERT_GE(pictures[1].lineCount, 2 * kPlaced);
        const faxsynth::StreamPlace before =
            faxsynth::placeInStream(pictures[0], dvd::kRows - kPlaced, kPlaced, source, dvd::kRows - kPlaced);
        const faxsynth::StreamPlace after = faxsynth::placeInStream(pictures[1], 0, kPlaced, source, dvd::kRows);
        EXPECT_GT(before.rowCorrelation, 0.95);
        EXPECT_EQ(after.line - before.line, kPlaced) << "lines lost (or doubled) at the turn";
        EXPECT_NEAR(after.columns, before.columns, 0.5) << "columns moved at the turn";
        EXPECT_GT(faxsynth::rowCorrelation(pictures[1], 0, 2 * kPlaced, source, before.line + kPlaced, before.columns),
                  before.rowCorrelation - 0.02)
            << "the rows after the turn where the full picture's columns put them";

        ASSERT_EQ(starts.size(), 2u) << "one start a picture";
        EXPECT_EQ(starts[0].begunBy, c.pressStart ? "Start" : "free run");
        EXPECT_EQ(starts[0].finishedBefore, 0u) << "the first picture's start, read before its finish";
        EXPECT_EQ(starts[1].begunBy, "full picture");
        EXPECT_EQ(starts[1].finishedBefore, 1u);
        EXPECT_EQ(starts[1].time, finishes[0]) << "the next picture began as the full one finished";
    };
    for (const Case &c : {Case{"free run, recording", freeRun, false, dvd::AudioSource::File},
                          Case{"after Start, recording", manual, true, dvd::AudioSource::File},
                          Case{"satellite, recording", satellite, true, dvd::AudioSource::File},
                          Case{"free run, live", freeRun, false, dvd::AudioSource::Live},
                          Case{"after Start, live", manual, true, dvd::AudioSource::Live},
                          Case{"satellite, live", satellite, true, dvd::AudioSource::Live}}) {
        SCOPED_TRACE(c.mode);
        receiveTheTurn(c);
    }
}

TEST_F(EngineFixture, LiveAudioIsDecodedLikeAFileWithoutWaiting)
{
    faxsynth::Picture picture = faxsynth::testChart(1810, 40);
    faxsynth::FaxParams params;
    params.sampleRate = 48000.0;
    params.phasingLines = 20;
    std::vector<int16_t> twoFaxes = faxsynth::synthesizeFax(picture, params);
    std::vector<int16_t> second = faxsynth::synthesizeFax(picture, params);
    twoFaxes.insert(twoFaxes.end(), second.begin(), second.end());

    pushLive(twoFaxes, params.sampleRate);
    EXPECT_NE(engine.takeStartTime(), 0);
    EXPECT_NE(engine.takeFinishedTime(), 0);
    EXPECT_NEAR(static_cast<double>(engine.lineCount()), params.phasingLines + picture.height, 3.0);
    EXPECT_GT(engine.takeInputPeak(), 0);
}

// A user watches a live picture build: the start is reported and each line
// counted soon after its audio has come in, not seconds later, and the
// picture still begins where the start signal ended and ends where the stop
// began. (Audio seconds, not wall-clock time: the figures are in the bench.)
TEST_F(EngineFixture, LivePictureFollowsTheAudioClosely)
{
    faxsynth::Picture picture = faxsynth::testChart(1810, 60);
    faxsynth::FaxParams params;
    params.sampleRate = 11025.0;
    params.phasingLines = 20;
    params.snrDb = 10.0;
    const faxsynth::FaxTimeline timeline = faxsynth::timelineFor(picture, params);
    const std::vector<int16_t> audio = faxsynth::synthesizeFax(picture, params);

    double startSeen = -1.0, largestLag = 0.0;
    constexpr size_t kPeriod = 1024;
    for (size_t first = 0; first < audio.size(); first += kPeriod) {
        size_t count = std::min(kPeriod, audio.size() - first);
        ASSERT_EQ(engine.pushSamples(audio.data() + first, count, params.sampleRate, dvd::AudioSource::Live), count);
        const double now = static_cast<double>(first + count) / params.sampleRate;
        if (startSeen < 0.0 && engine.takeStartTime() != 0)
            startSeen = now;
        if (startSeen >= 0.0 && now < timeline.stopSignalBegin)
            largestLag =
                std::max(largestLag, now - timeline.startSignalEnd - 0.5 * static_cast<double>(engine.lineCount()));
    }
    ASSERT_GT(startSeen, timeline.startSignalEnd);
    EXPECT_LT(startSeen - timeline.startSignalEnd, 1.5) << "seconds of audio after the start signal";
    EXPECT_LT(largestLag, 1.0) << "seconds of audio a line trails";
    EXPECT_NE(engine.takeFinishedTime(), 0);
    EXPECT_NEAR(static_cast<double>(engine.lineCount()), params.phasingLines + picture.height, 1.0);
}

TEST_F(EngineFixture, LiveAudioWaitsWhileAFileIsDecoded)
{
    std::vector<int16_t> noise = faxsynth::synthesizeNoise(3000.0, 8000.0, 10.0, 4);
    ASSERT_EQ(engine.decodeFile(static_cast<int64_t>(noise.size()), noise.data(), 0, 8000), 0);
    std::vector<int16_t> loud(4800, 30000);
    engine.takeInputPeak();
    EXPECT_EQ(engine.pushSamples(loud.data(), loud.size(), 48000.0, dvd::AudioSource::Live), loud.size());
    EXPECT_LT(engine.takeInputPeak(), 30000) << "live samples reached the meter during a file";
    engine.stopFile();
    EXPECT_EQ(engine.pushSamples(loud.data(), loud.size(), 48000.0, dvd::AudioSource::Live), loud.size());
    EXPECT_EQ(engine.takeInputPeak(), 30000);
}

TEST_F(EngineFixture, QuitStopsTheLiveSourcesFirstAndThenRefusesAudio)
{
    bool sourceStopped = false;
    engine.addShutdownStep([&] { sourceStopped = engine.lineCount() == 0 && !engine.running(); });
    EXPECT_EQ(engine.quit(), 0);
    EXPECT_TRUE(sourceStopped);
    std::vector<int16_t> loud(4800, 30000);
    engine.pushSamples(loud.data(), loud.size(), 48000.0, dvd::AudioSource::Live);
    EXPECT_EQ(engine.takeInputPeak(), 0);
}

// Live audio goes on while a finished fax waits for a program that never
// reads it: the picture is held back a few seconds, not the whole stream.
TEST_F(EngineFixture, LiveAudioStaysBoundedWhileAFinishedFaxIsNotRead)
{
    if (!kResidentMemoryTellsUse)
        GTEST_SKIP() << "the sanitizer's quarantine holds freed memory";
    faxsynth::Picture picture = faxsynth::testChart(1810, 40);
    faxsynth::FaxParams params;
    params.sampleRate = 8000.0;
    params.phasingLines = 20;
    pushLive(faxsynth::synthesizeFax(picture, params), params.sampleRate);
    std::vector<int16_t> noise = faxsynth::synthesizeNoise(60.0, params.sampleRate, 10.0, 8);
    pushLive(noise, params.sampleRate); // past the hold
    int64_t before = residentBytes();
    for (int minute = 0; minute < 30; ++minute)
        pushLive(noise, params.sampleRate);
    EXPECT_LT(residentBytes() - before, int64_t{4} << 20) << "30 minutes held back";
}

// Audio that comes faster than it is decoded (a recording, or a live backlog)
// keeps the decoder busy from one block to the next; a settings change still
// repaints the rows already received within a few blocks, not at the end.
// Counted in blocks decoded, whatever else the machine does. The recording
// and the live backlog repaint the same thousand rows, received once.
TEST_F(EngineFixture, ASettingsChangeRepaintsTheReceivedRowsBetweenDecodedBlocks)
{
    constexpr double kRate = 8000.0;
    constexpr size_t kBlock = 16384;
    constexpr int64_t kRowsAtChange = 1000;
    // The rows (500 s at 120 lines a minute) and the blocks of both repaints.
    const std::vector<int16_t> noise = faxsynth::synthesizeNoise(600.0, kRate, 10.0, 21);
    size_t at = 0;
    auto decodeBlock = [&](dvd::AudioSource source) {
        const size_t count = std::min(kBlock, noise.size() - at);
        at += engine.pushSamples(noise.data() + at, count, kRate, source);
    };
    engine.setSettings({0, 0, 0, 0, 1, dvd::kRawPerColumn}); // free run: rows from the first sample
    decodeBlock(dvd::AudioSource::File);                     // takes them
    while (engine.lineCount() < kRowsAtChange && at < noise.size())
        decodeBlock(dvd::AudioSource::File);
    ASSERT_GE(engine.lineCount(), kRowsAtChange);

    struct Case {
        const char *name;
        dvd::AudioSource source;
        int64_t offset;
    };
    for (const Case &c :
         {Case{"recording", dvd::AudioSource::File, 50}, Case{"live backlog", dvd::AudioSource::Live, 20}}) {
        SCOPED_TRACE(c.name);
        const int64_t rows = engine.lineCount();
        engine.setSettings({c.offset, 0, 1, 0, 1, 1.0}); // taken with the next block
        auto shows = [&](int64_t row, int64_t column) {
            return bitmap[static_cast<size_t>((row * dvd::kColumns + column) * 4)] ==
                255 - raw[static_cast<size_t>(row * dvd::kColumns + column + c.offset)];
        };
        auto rowShows = [&](int64_t row) {
            for (int64_t column = 0; column < dvd::kColumns; column += 7)
                if (!shows(row, column))
                    return false;
            return true;
        };
        // The rows are repainted from the top down: the last old row tells.
        int blocks = 0;
        for (; !rowShows(rows - 1) && at < noise.size(); ++blocks)
            decodeBlock(c.source);
        for (int64_t row = 0; row < rows; ++row)
            ASSERT_TRUE(rowShows(row)) << "row " << row << " of " << rows << " after " << blocks << " blocks";
        // 128 rows with each block, the one that takes the settings included;
        // the worker, when it gets the lock between two blocks, paints 64.
        EXPECT_LE(blocks, rows / dvd::Engine::kRepaintRowsPerBlock + 1)
            << "blocks decoded before " << rows << " rows were repainted";
    }
}
