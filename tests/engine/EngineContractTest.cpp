// What a caller of the C interface can rely on: once the engine has reported
// a fax finished or a recording decoded it never writes that picture again,
// and no decoding waits on how often, or whether, the caller reads a start.
// Every test runs in a process of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "EngineSession.h"
#include "FaxSynth.h"
#include "ReferenceFax.h"
#include "divedovodorodo.h"

using namespace std::chrono_literals;
using faxsynth::EngineSession;

namespace {

constexpr double kSlant = 1.01519;
constexpr int kColumns = EngineSession::kColumns;
constexpr uint8_t kMarker = 0xA5;

// The buffers a caller hands over, in Auto mode at 120 lines a minute.
struct CallerBuffers {
    std::vector<uint8_t> raw = std::vector<uint8_t>(DVD_RAW_BYTES, 0);
    std::vector<uint8_t> bitmap = std::vector<uint8_t>(size_t(kColumns) * EngineSession::kRows * 4, 0);

    CallerBuffers()
    {
        CreateFaxBackgroundThread(raw.data());
        SetFaxBitmap(bitmap.data(), kColumns * 4, 4);
        SetFaxSettings(0, 0, 0, 1, 0, kSlant);
        SetLPM(120);
    }
    ~CallerBuffers() { StopFaxDecodeBlock(); } // nothing writes them once they are gone

    CallerBuffers(const CallerBuffers &) = delete;
    CallerBuffers &operator=(const CallerBuffers &) = delete;

    void mark()
    {
        std::memset(raw.data(), kMarker, raw.size());
        std::memset(bitmap.data(), kMarker, bitmap.size());
    }

    size_t bytesChangedSinceMark() const
    {
        size_t changed = 0;
        for (uint8_t byte : raw)
            changed += byte != kMarker ? 1 : 0;
        for (uint8_t byte : bitmap)
            changed += byte != kMarker ? 1 : 0;
        return changed;
    }

    uint8_t grey(int64_t row, int64_t column) const { return bitmap[size_t((row * kColumns + column) * 4)]; }
};

int64_t pollFinished()
{
    char unused[DVD_TEXT_BLOCK];
    return GetFaxSavedReadyTime(unused);
}

int64_t pollStart()
{
    char unused[DVD_TEXT_BLOCK];
    return GetFaxStartTime(unused);
}

std::string message()
{
    char text[DVD_TEXT_BLOCK] = {};
    GetFaxMessage(text);
    return text;
}

enum class Change { Slant, Offset, FarOffset };
enum class Ending { StopSignal, EndOfRecording };

// A new slant or offset, different at each call.
void sendChange(Change change, int64_t call)
{
    const bool odd = call % 2 != 0;
    switch (change) {
    case Change::Slant:
        SetFaxSettings(0, 0, 0, 1, 0, kSlant * (odd ? 1.0005 : 0.9995));
        break;
    case Change::Offset:
        SetFaxSettings(odd ? 40 : -40, 0, 0, 1, 0, kSlant);
        break;
    case Change::FarOffset:
        SetFaxSettings(odd ? -1000000 : 0, 0, 0, 1, 0, kSlant);
        break;
    }
}

struct LateWriteCase {
    const char *name;
    Change change;
    Ending ending;
};

std::vector<int16_t> faxAudio(const faxsynth::Picture &picture, Ending ending)
{
    faxsynth::FaxParams params;
    params.phasingLines = 20;
    std::vector<int16_t> audio = faxsynth::synthesizeFax(picture, params);
    if (ending == Ending::EndOfRecording) // cut off before the stop signal
        audio.resize(size_t(faxsynth::timelineFor(picture, params).stopSignalBegin * params.sampleRate));
    return audio;
}

// Two short faxes of 40 picture lines after 20 phasing lines, one after the other.
faxsynth::Picture shortFax()
{
    return faxsynth::testChart(kColumns, 40);
}

faxsynth::FaxParams shortFaxParams()
{
    faxsynth::FaxParams params;
    params.phasingLines = 20;
    return params;
}

std::vector<int16_t> shortFaxes(int count)
{
    faxsynth::FaxParams params = shortFaxParams();
    std::vector<int16_t> audio;
    for (int fax = 0; fax < count; ++fax) {
        params.seed = uint32_t(1 + fax);
        const std::vector<int16_t> next = faxsynth::synthesizeFax(shortFax(), params);
        audio.insert(audio.end(), next.begin(), next.end());
    }
    return audio;
}

std::vector<int16_t> twoFaxes()
{
    return shortFaxes(2);
}

constexpr size_t kStep = 5 * 11025; // 5 s of audio at 11025 Hz

// Hands a recording over in steps, the next once the engine has decoded the
// ones before it, and runs `look` at every look meanwhile: a caller that
// changes a setting at every look does so all through the recording, however
// fast or slowly the machine decodes.
void decodeInSteps(const std::vector<int16_t> &audio, const std::function<void()> &look)
{
    const double total = double(audio.size());
    ASSERT_EQ(StartFaxDecodeBlocks(int64_t(audio.size()), 0, 11025), 0);
    for (size_t at = 0; at < audio.size();) {
        const size_t count = std::min(kStep, audio.size() - at);
        const int64_t answer = FaxDecodeNextBlock(int64_t(count), audio.data() + at);
        ASSERT_GE(answer, 0) << "refused at sample " << at;
        if (answer == 0)
            at += count;
        const double handed = 1000.0 * double(at) / total;
        ASSERT_TRUE(faxsynth::whileEngineMoves([&] {
            look();
            const double progress = StillDecodingFaxBlock();
            return progress == 0.0 || progress >= handed;
        })) << "decoding stalled at "
            << StillDecodingFaxBlock() / 10.0 << "%";
    }
}

} // namespace

// A caller changing the slant or the offset at every poll of a fax (so that a
// repaint is under way at every point of it, the finish included) marks its
// buffers the moment the engine reports the fax finished (at its stop signal,
// or at the end of a recording cut off inside it) and goes on changing them:
// not one byte of the picture changes.
TEST(EngineContract, NothingIsWrittenIntoAPictureOnceItsEndIsReported)
{
    const faxsynth::Picture picture = faxsynth::testChart(kColumns, 300);
    const std::vector<int16_t> stopped = faxAudio(picture, Ending::StopSignal);
    const std::vector<int16_t> cut = faxAudio(picture, Ending::EndOfRecording);
    for (const LateWriteCase &c : {LateWriteCase{"slant, finished", Change::Slant, Ending::StopSignal},
                                   LateWriteCase{"offset, finished", Change::Offset, Ending::StopSignal},
                                   LateWriteCase{"far offset, finished", Change::FarOffset, Ending::StopSignal},
                                   LateWriteCase{"slant, decoded", Change::Slant, Ending::EndOfRecording},
                                   LateWriteCase{"offset, decoded", Change::Offset, Ending::EndOfRecording}}) {
        SCOPED_TRACE(c.name);
        CallerBuffers buffers;
        DoFaxStop(); // the last case's picture ends here
        int64_t call = 0;
        bool reported = false;
        const auto look = [&] {
            sendChange(c.change, call++);
            pollStart();
            const bool ended = pollFinished() != 0;
            if (ended && !reported)
                buffers.mark();
            reported = reported || ended;
        };
        const std::vector<int16_t> &audio = c.ending == Ending::StopSignal ? stopped : cut;
        decodeInSteps(audio, look);
        if (::testing::Test::HasFatalFailure())
            return;
        ASSERT_TRUE(faxsynth::whileEngineMoves([&] {
            look();
            return reported;
        }));
        ASSERT_GE(call, int64_t(audio.size() / kStep)) << "changes all through the fax";
        // The caller goes on changing settings while the rest of the
        // recording (the stop signal) is decoded, and after.
        const auto until = std::chrono::steady_clock::now() + 300ms;
        while (std::chrono::steady_clock::now() < until || StillDecodingFaxBlock() != 0.0) {
            look();
            std::this_thread::sleep_for(1ms);
        }
        EXPECT_EQ(buffers.bytesChangedSinceMark(), 0u);
    }
}

// A caller that polls only for finished faxes, never for a start, still gets
// every fax of a recording in Auto mode finished and the recording decoded.
TEST(EngineContract, ACallerThatNeverReadsAStartGetsEveryFaxFinished)
{
    const std::vector<int16_t> audio = twoFaxes();
    CallerBuffers buffers;
    ASSERT_EQ(FaxDecodeBlock(int64_t(audio.size()), audio.data(), 0, 11025), 0);
    int finished = 0;
    EXPECT_TRUE(faxsynth::whileEngineMoves([&] {
        finished += pollFinished() != 0 ? 1 : 0;
        return StillDecodingFaxBlock() == 0.0;
    })) << "decoding stalled at "
        << StillDecodingFaxBlock() / 10.0 << "% with " << GetFaxLineCount() << " lines";
    finished += pollFinished() != 0 ? 1 : 0;
    EXPECT_EQ(finished, 2);
}

// A recording that ends inside a picture ends it in every mode, and reports
// it finished once with the rows it has, so that the last picture is saved:
// a fax cut off inside in automatic mode, the one picture free run paints
// all through the recording, a picture begun with Start, a satellite picture.
// Each reports its start, the fax's as a start signal's.
TEST(EngineContract, TheEndOfARecordingFinishesThePictureUnderWayInEveryMode)
{
    struct Mode {
        const char *name;
        int64_t faxType;
        int64_t autoMode;
        int64_t freeRun;
        bool pressStart;
    };
    const std::vector<int16_t> cut = faxAudio(shortFax(), Ending::EndOfRecording);
    for (const Mode &mode : {Mode{"automatic", 0, 1, 0, false}, Mode{"free run", 0, 0, 1, false},
                             Mode{"Start pressed", 0, 0, 0, true}, Mode{"satellite", 2, 0, 0, true}}) {
        SCOPED_TRACE(mode.name);
        EngineSession session;
        DoFaxStop();
        ASSERT_EQ(SetFaxSettings(0, mode.faxType, 0, mode.autoMode, mode.freeRun, kSlant), 0);
        if (mode.pressStart) {
            ASSERT_EQ(DoFaxStart(), 0);
        }
        const faxsynth::DecodeResult result = session.decode(cut, 11025, 120.0);
        ASSERT_TRUE(result.completed);
        ASSERT_EQ(result.finished.size(), 1u);
        EXPECT_GT(result.finished[0].lineCount, 30);
        EXPECT_EQ(result.finished[0].lineCount, GetFaxLineCount()) << "no row after the end";
        EXPECT_EQ(result.starts, 1) << "its start, whatever began it";
        EXPECT_EQ(result.startSignals, mode.autoMode);
    }
}

// Every line sent is a row of the picture reported finished: a fax of 300
// lines (phasing lines included) gives 300 rows, and so does each fax of a
// recording that holds two, whatever the encoder, the sample rate, the line
// rate and the offset the caller phases the fax with.
TEST(EngineContract, EveryLineOfAFaxIsARowOfItsPicture)
{
    struct Case {
        bool secondEncoder;
        double rate;
        int lpm;
        int64_t offset;
    };
    constexpr int kPhasingLines = 40;
    const int pictureRows[2] = {260, 160};
    for (const Case &c : {Case{false, 11025, 120, 0}, Case{true, 11025, 120, 0}, Case{true, 11025, 120, 92},
                          Case{true, 48000, 120, -300}, Case{false, 48000, 120, 0}, Case{false, 8000, 60, 905},
                          Case{true, 8000, 60, 0}}) {
        SCOPED_TRACE((c.secondEncoder ? "second encoder, " : "") + std::to_string(int(c.rate)) + " Hz, " +
                     std::to_string(c.lpm) + " lpm, offset " + std::to_string(c.offset));
        faxsynth::FaxParams params;
        params.sampleRate = c.rate;
        params.lpm = c.lpm;
        params.phasingLines = kPhasingLines;
        params.snrDb = 30.0;
        std::vector<int16_t> audio;
        for (int fax = 0; fax < 2; ++fax) {
            params.seed = uint32_t(1 + fax);
            const faxsynth::Picture picture = faxsynth::testChart(kColumns, pictureRows[fax]);
            const std::vector<int16_t> next = c.secondEncoder ? faxsynth::encodeIndependently(picture, params)
                                                              : faxsynth::synthesizeFax(picture, params);
            audio.insert(audio.end(), next.begin(), next.end());
        }
        EngineSession session;
        session.configure(kSlant, c.lpm, true, c.offset);
        const faxsynth::DecodeResult result = session.decode(audio, int(c.rate), 280.0);
        ASSERT_TRUE(result.completed);
        ASSERT_EQ(result.finished.size(), 2u);
        for (int fax = 0; fax < 2; ++fax)
            EXPECT_EQ(result.finished[fax].lineCount, kPhasingLines + pictureRows[fax]) << "fax " << fax;
    }
}

// A caller that watches a recording (its starts, lines and progress) but
// never reads a finished time is held up only a few seconds at each finished
// fax: all three faxes of the recording are decoded.
TEST(EngineContract, ACallerThatNeverReadsAFinishGetsTheWholeRecordingDecoded)
{
    const std::vector<int16_t> audio = shortFaxes(3);
    CallerBuffers buffers;
    ASSERT_EQ(FaxDecodeBlock(int64_t(audio.size()), audio.data(), 0, 11025), 0);
    int starts = 0;
    double progress = 0.0;
    EXPECT_TRUE(faxsynth::whileEngineMoves([&] {
        starts += pollStart() != 0 ? 1 : 0;
        GetFaxLineCount();
        progress = std::max(progress, StillDecodingFaxBlock());
        return StillDecodingFaxBlock() == 0.0;
    })) << "decoding stood still at "
        << progress / 10.0 << "% after " << starts << " start(s)";
    starts += pollStart() != 0 ? 1 : 0;
    EXPECT_EQ(starts, 3);
}

// A caller too busy to poll while a fax is decoded (for however long) reads
// its start afterwards and phases it from the raw lines still in its buffer:
// the offset it sends before reading the finish is in every row of the
// picture it then saves.
TEST(EngineContract, ACallerThatReadsLateStillPhasesEveryFax)
{
    const std::vector<int16_t> audio = twoFaxes();
    const faxsynth::Picture picture = shortFax();
    const faxsynth::FaxParams params = shortFaxParams();
    const int64_t faxLines = params.phasingLines + picture.height;

    // Progress at the beginning of each fax's stop signal.
    const double faxSeconds = faxsynth::timelineFor(picture, params).total;
    const double stopSeconds = faxsynth::timelineFor(picture, params).stopSignalBegin;
    const double stopTenths[2] = {1000.0 * stopSeconds / (2 * faxSeconds),
                                  1000.0 * (faxSeconds + stopSeconds) / (2 * faxSeconds)};

    CallerBuffers buffers;
    // As a program polls from its start, before it is busy: it takes what an
    // earlier caller left unread, and then finds none.
    pollFinished();
    EXPECT_EQ(pollFinished(), 0);
    ASSERT_EQ(FaxDecodeBlock(int64_t(audio.size()), audio.data(), 0, 11025), 0);
    for (int fax = 0; fax < 2; ++fax) {
        SCOPED_TRACE(fax);
        // Busy: nothing is read until the whole fax is decoded.
        ASSERT_TRUE(faxsynth::whileEngineMoves([&] {
            return StillDecodingFaxBlock() >= stopTenths[fax] && message().rfind("Stop tone", 0) == 0;
        })) << GetFaxLineCount()
            << " lines at " << StillDecodingFaxBlock() / 10.0 << "%";
        const int64_t lines = GetFaxLineCount();
        EXPECT_NEAR(double(lines), double(faxLines), 2.0);
        EXPECT_NE(pollStart(), 0) << "the start is kept with its fax";

        // Its phasing lines are still in the raw buffer: a white pulse 5 % of
        // a line long in each.
        const uint8_t *line = buffers.raw.data() + size_t(std::trunc(10 * kColumns * kSlant));
        int bright = 0;
        for (int64_t i = 0; i < kColumns; ++i)
            bright += line[i] > 200 ? 1 : 0;
        EXPECT_NEAR(bright, 0.05 * kColumns * kSlant, 10.0);

        constexpr int64_t kOffset = 500;
        ASSERT_EQ(SetFaxSettings(kOffset, 0, 0, 1, 0, kSlant), 0);
        ASSERT_NE(pollFinished(), 0);
        for (int64_t row = 0; row < lines - 3; ++row)
            for (int64_t column = 0; column < kColumns; column += 97) {
                const size_t index = size_t(std::trunc(kSlant * double(row * kColumns + column))) + size_t(kOffset);
                ASSERT_EQ(buffers.grey(row, column), buffers.raw[index]) << "row " << row << ", column " << column;
            }
        SetFaxSettings(0, 0, 0, 1, 0, kSlant);
        EXPECT_EQ(pollStart(), 0) << "no start before the next fax begins";
    }
    EXPECT_TRUE(faxsynth::whileEngineMoves([] { return StillDecodingFaxBlock() == 0.0; }));
}

// A caller that has read a finished fax and polls no more holds its
// recording up; stopping the recording ends it at once all the same, and the
// picture stays as it was read.
TEST(EngineContract, StopEndsARecordingThatWaitsForTheCaller)
{
    const std::vector<int16_t> audio = twoFaxes();
    CallerBuffers buffers;
    ASSERT_EQ(FaxDecodeBlock(int64_t(audio.size()), audio.data(), 0, 11025), 0);
    ASSERT_TRUE(faxsynth::whileEngineMoves([] { return pollFinished() != 0; })) << "the first fax finished";
    const int64_t lines = GetFaxLineCount();
    ASSERT_EQ(StopFaxDecodeBlock(), 0);
    EXPECT_EQ(StillDecodingFaxBlock(), 0.0);
    EXPECT_EQ(GetFaxLineCount(), lines);
}

// With Free Run on, the engine paints between faxes; a fax it has finished
// still stays in the buffers until the caller has read its finish, also when
// the caller sends settings meanwhile (as phasing that fax does).
TEST(EngineContract, FreeRunWaitsForAFinishedFaxToBeRead)
{
    const faxsynth::Picture picture = faxsynth::testChart(kColumns, 40);
    faxsynth::FaxParams params;
    params.phasingLines = 20;
    const std::vector<int16_t> audio = faxsynth::synthesizeFax(picture, params);
    const int64_t faxLines = params.phasingLines + picture.height;
    const double stopTenths =
        1000.0 * faxsynth::timelineFor(picture, params).stopSignalBegin / faxsynth::timelineFor(picture, params).total;

    CallerBuffers buffers;
    SetFaxSettings(0, 0, 0, 1, 1, kSlant);
    ASSERT_EQ(FaxDecodeBlock(int64_t(audio.size()), audio.data(), 0, 11025), 0);
    // Free run's picture of the noise before the fax ends at its start signal.
    ASSERT_TRUE(faxsynth::whileEngineMoves([&] {
        pollFinished();
        return pollStart() != 0;
    }));
    ASSERT_TRUE(faxsynth::whileEngineMoves([&] {
        return StillDecodingFaxBlock() >= stopTenths && message().rfind("Stop tone", 0) == 0;
    })) << GetFaxLineCount()
        << " lines at " << StillDecodingFaxBlock() / 10.0 << "%";
    for (int64_t offset : {10, 20, 30})
        ASSERT_EQ(SetFaxSettings(offset, 0, 0, 1, 1, kSlant), 0);
    EXPECT_NEAR(double(GetFaxLineCount()), double(faxLines), 2.0) << "the fax is still in the buffers";
    // The stop tone has begun; the fax is finished once it has been heard out.
    ASSERT_TRUE(faxsynth::whileEngineMoves([] { return pollFinished() != 0; }));
    EXPECT_NEAR(double(GetFaxLineCount()), double(faxLines), 2.0);
    // Saved, it is seen at the next poll, and free run paints on to the end.
    EXPECT_TRUE(faxsynth::whileEngineMoves([] {
        pollFinished();
        return StillDecodingFaxBlock() == 0.0;
    }));
}
