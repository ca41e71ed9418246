// The C interface with hostile values, before set-up, and its polling,
// settings and progress semantics. The tests share the one engine of the process.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "EngineSession.h"
#include "Eventually.h"
#include "FaxSynth.h"
#include "divedovodorodo.h"

using faxsynth::EngineSession;

namespace {

// Copies the engine's status text into a zero-filled block of DVD_TEXT_BLOCK bytes and returns it
// up to the first NUL, so the string stays ended even if nothing is written.
std::string message()
{
    std::vector<char> text(DVD_TEXT_BLOCK, 0);
    GetFaxMessage(text.data());
    return text.data();
}

// Builds a pure sine of the given frequency and peak amplitude; the count is rate times seconds
// truncated, so 48000 Hz for 2 s gives 96000 samples. The amplitude must stay below 32768 to fit
// int16_t.
std::vector<int16_t> toneSamples(double hz, double rate, double seconds, double amplitude)
{
    std::vector<int16_t> samples(static_cast<size_t>(rate * seconds));
    // Sample n is amplitude·sin(2π·hz·n/rate), truncated toward zero by the cast; at 2300 Hz and
    // 48000 Hz one period spans about 20.9 samples.
    for (size_t n = 0; n < samples.size(); ++n)
        samples[n] = static_cast<int16_t>(amplitude * std::sin(2.0 * M_PI * hz * n / rate));
    return samples;
}

} // namespace

// With no engine set up, every getter must report zero and every command must return 0, yet the
// status message must not be empty.
TEST(EngineApi, PollingAndCommandsBeforeSetUpAreHarmless)
{
    EXPECT_EQ(GetFaxLineCount(), 0);
    EXPECT_FALSE(message().empty());
    std::vector<char> block(DVD_TEXT_BLOCK, 0);
    EXPECT_EQ(GetFaxStartTime(block.data()), 0);
    EXPECT_EQ(GetFaxSavedReadyTime(block.data()), 0);
    EXPECT_EQ(GetCurrentInputVolume(), 0);
    EXPECT_EQ(StillDecodingFaxBlock(), 0.0);
    EXPECT_EQ(DoFaxStart(), 0);
    EXPECT_EQ(DoFaxStop(), 0);
    EXPECT_EQ(ClearTheFaxScreen(), 0);
    EXPECT_EQ(StopFaxDecodeBlock(), 0);
    std::vector<double> spectrum(16, 1.0);
    // The spectrum is filled with 1.0 beforehand, so reading -120 at index 0 shows the call wrote
    // the requested floor rather than leaving the buffer alone.
    EXPECT_EQ(GetFaxSpectrum(16, 800, 2600, -120, 0, spectrum.data()), 0);
    EXPECT_EQ(spectrum[0], -120.0);
    EXPECT_EQ(GetFaxLineCount(), 0);
}

// Each hostile argument must give a negative return; `small` starts as sixteen 0x5A bytes and is
// counted at the end to show no refused call wrote into it.
TEST(EngineApi, RefusesHostileValuesWithoutWritingAnything)
{
    std::vector<uint8_t> small(16, 0x5A);
    EXPECT_LT(CreateFaxBackgroundThread(nullptr), 0);
    // A null buffer, a negative or zero size, and a size of 16 instead of the 1810 * 4 used in the
    // first call must all be refused.
    EXPECT_LT(SetFaxBitmap(nullptr, 1810 * 4, 4), 0);
    EXPECT_LT(SetFaxBitmap(small.data(), -1, 4), 0);
    EXPECT_LT(SetFaxBitmap(small.data(), 1810 * 4, 0), 0);
    EXPECT_LT(SetFaxBitmap(small.data(), 16, 4), 0);
    // The last argument is refused when it is not finite, zero, negative or as large as 1e9;
    // streaming the value names the one that got through if a check fails.
    for (double slant : {std::nan(""), double(INFINITY), 0.0, -1.0, 1e9})
        EXPECT_LT(SetFaxSettings(0, 0, 0, 1, 0, slant), 0) << slant;
    // Out-of-range first and second arguments are refused, including both int64 extremes, so the
    // range checks must not overflow.
    EXPECT_LT(SetFaxSettings(0, 7, 0, 1, 0, 1.01519), 0);
    EXPECT_LT(SetFaxSettings(-1, 3, 0, 1, 0, 1.01519), 0);
    EXPECT_LT(SetFaxSettings(INT64_MAX, 0, 0, 1, 0, 1.01519), 0);
    EXPECT_LT(SetFaxSettings(INT64_MIN, 0, 0, 1, 0, 1.01519), 0);
    // 90 and -120 are refused, while 120 is accepted through session.configure in the manual-mode
    // test.
    EXPECT_LT(SetLPM(90), 0);
    EXPECT_LT(SetLPM(-120), 0);
    // The first argument is accepted only from 1 to 24, and the second must be positive and
    // finite; 0.03 and 1.0 both pass.
    EXPECT_LT(SetFaxFilterValues(0, 0.03), 0);
    EXPECT_LT(SetFaxFilterValues(25, 0.03), 0);
    EXPECT_LT(SetFaxFilterValues(24, std::nan("")), 0);
    EXPECT_LT(SetFaxFilterValues(24, 0.0), 0);
    EXPECT_EQ(SetFaxFilterValues(24, 0.03), 0);
    EXPECT_EQ(SetFaxFilterValues(1, 1.0), 0);

    // A zero or negative count, null samples and the rates 1999, 384001 and -48000 are all
    // refused, so no decode starts and progress stays at 0.0.
    std::vector<int16_t> samples(5000, 100);
    EXPECT_LT(FaxDecodeBlock(0, samples.data(), 0, 11025), 0);
    EXPECT_LT(FaxDecodeBlock(-5, samples.data(), 0, 11025), 0);
    EXPECT_LT(FaxDecodeBlock(10, nullptr, 0, 11025), 0);
    EXPECT_LT(FaxDecodeBlock(5000, samples.data(), 0, 1999), 0);
    EXPECT_LT(FaxDecodeBlock(5000, samples.data(), 0, 384001), 0);
    EXPECT_LT(FaxDecodeBlock(5000, samples.data(), 0, -48000), 0);
    EXPECT_EQ(StillDecodingFaxBlock(), 0.0);

    // The 42.0 fill exposes any write: refused calls, including the reversed range 2600 to 800,
    // must leave index 0 alone, and the accepted 4-point call must not reach index 4.
    std::vector<double> spectrum(8, 42.0);
    EXPECT_LT(GetFaxSpectrum(-1, 800, 2600, -120, 0, spectrum.data()), 0);
    EXPECT_LT(GetFaxSpectrum(0, 800, 2600, -120, 0, spectrum.data()), 0);
    EXPECT_LT(GetFaxSpectrum(INT64_MAX, 800, 2600, -120, 0, spectrum.data()), 0);
    EXPECT_LT(GetFaxSpectrum(4, 2600, 800, -120, 0, spectrum.data()), 0);
    EXPECT_LT(GetFaxSpectrum(4, 800, 2600, -120, 0, nullptr), 0);
    EXPECT_EQ(spectrum[0], 42.0);
    EXPECT_EQ(GetFaxSpectrum(4, 800, 2600, -120, 0, spectrum.data()), 0);
    EXPECT_EQ(spectrum[4], 42.0) << "wrote past the requested points";

    // Null output buffers are refused; the count on the next line then checks that no call in this
    // test touched `small`.
    EXPECT_LT(GetFaxMessage(nullptr), 0);
    EXPECT_LT(get_syslog_text(nullptr), 0);
    EXPECT_EQ(std::count(small.begin(), small.end(), 0x5A), 16);
}

// A sample count refused says in the log what was wrong with it, for a
// recording whole, announced or in blocks.
TEST(EngineApi, ARefusedSampleCountSaysWhatWasWrong)
{
    // Each count goes to all three sample entry points, and the log must then hold "caller:
    // reason" for each of them. 1 << 40 is 1099511627776, above the stated limit of 4294967296,
    // which is 2^32.
    std::vector<int16_t> samples(16, 0);
    struct Case {
        int64_t count;
        const char *says;
    };
    for (const Case &c : {Case{0, "no samples to decode (0)"}, Case{-5, "a negative number of samples (-5)"},
                          Case{int64_t{1} << 40, "too many samples (1099511627776), at most 4294967296"}}) {
        std::vector<char> text(DVD_SYSLOG_BLOCK, 0);
        // Reading the log first drains older text, since log text is handed over only once, so the
        // next read holds just these three refusals.
        get_syslog_text(text.data()); // what was logged before
        EXPECT_LT(FaxDecodeBlock(c.count, samples.data(), 0, 11025), 0) << c.count;
        EXPECT_LT(StartFaxDecodeBlocks(c.count, 0, 11025), 0) << c.count;
        EXPECT_LT(FaxDecodeNextBlock(c.count, samples.data()), 0) << c.count;
        get_syslog_text(text.data());
        const std::string log = text.data();
        for (const std::string caller : {"FaxDecodeBlock", "StartFaxDecodeBlocks", "FaxDecodeNextBlock"})
            EXPECT_NE(log.find(caller + ": " + c.says), std::string::npos) << log;
    }
    // None of the refused calls may leave a decode running.
    EXPECT_EQ(StillDecodingFaxBlock(), 0.0);
}

// Only demands that these calls return with bad indices, null buffers, NaN gain, an out-of-range
// volume and a negative length; the device list and lost-packet count must not be negative.
TEST(EngineApi, LiveAudioCallsAreSafe)
{
    std::vector<char> info(1024, 1), name(1024, 1);
    EXPECT_GE(BuildSoundDeviceList(), 0);
    GetSoundDeviceInfo(-3, info.data(), name.data());
    GetSoundDeviceInfo(0, nullptr, nullptr);
    StartSoundInput(0);
    StopSoundInput();
    SetAudioStreamingStatus(1, 48000);
    SetInputGain(0, std::nan(""));
    setSoundOutputVolume(2.0);
    SetAptSatelliteRange(-1.0);
    CreateUdpAudioListener(58286, 1);
    SendUdpCommand(nullptr, -5, 58283);
    CloseUdpAudioListener();
    EXPECT_GE(GetNumberOfLostPackets(), 0);
}

// The refused SetLPM leaves text in the log; the first read returns a positive count containing
// "SetLPM", and the second returns 0 and writes a NUL over the 'x' fill.
TEST(EngineApi, LogTextIsHandedOverOnceAndNulEnded)
{
    SetLPM(90); // refused, and logged
    std::vector<char> text(DVD_SYSLOG_BLOCK, 'x');
    EXPECT_GT(get_syslog_text(text.data()), 0);
    EXPECT_NE(std::string(text.data()).find("SetLPM"), std::string::npos);
    std::fill(text.begin(), text.end(), 'x');
    EXPECT_EQ(get_syslog_text(text.data()), 0);
    EXPECT_EQ(text[0], '\0');
}

// 10 s at 11025 Hz is 110250 samples. Progress reads in thousandths: at least 1 right after
// hand-over, never above 1000, and back to 0.0 once the last sample is consumed.
TEST(EngineApi, ProgressRunsFromHandOverToTheLastSample)
{
    EngineSession session;
    std::vector<int16_t> noise = faxsynth::synthesizeNoise(60.0, 11025.0, 10.0, 5);
    ASSERT_EQ(FaxDecodeBlock(static_cast<int64_t>(noise.size()), noise.data(), 0, 11025), 0);
    EXPECT_GE(StillDecodingFaxBlock(), 1.0);
    EXPECT_LE(StillDecodingFaxBlock(), 1000.0);
    ASSERT_TRUE(faxsynth::whileEngineMoves([] { return StillDecodingFaxBlock() == 0.0; }));
}

// 80000 samples of noise; waiting for progress of at least 2 makes the stop hit a running decode,
// and progress must read 0.0 straight after it with no waiting.
TEST(EngineApi, StopAbandonsTheFile)
{
    EngineSession session;
    std::vector<int16_t> noise = faxsynth::synthesizeNoise(1200.0, 8000.0, 10.0, 6);
    ASSERT_EQ(FaxDecodeBlock(static_cast<int64_t>(noise.size()), noise.data(), 0, 8000), 0);
    ASSERT_TRUE(faxsynth::whileEngineMoves([] { return StillDecodingFaxBlock() >= 2.0; })) << "decoding under way";
    EXPECT_EQ(StopFaxDecodeBlock(), 0);
    EXPECT_EQ(StillDecodingFaxBlock(), 0.0);
}

// The input volume is a peak that resets on reading: the first call gives about 12000, the tone's
// amplitude, and the second gives 0.
TEST(EngineApi, MeasuresInputLevelAndSpectrum)
{
    EngineSession session;
    std::vector<int16_t> tone = toneSamples(2300.0, 48000.0, 2.0, 12000.0);
    ASSERT_EQ(FaxDecodeBlock(static_cast<int64_t>(tone.size()), tone.data(), 0, 48000), 0);
    ASSERT_TRUE(faxsynth::whileEngineMoves([] { return StillDecodingFaxBlock() == 0.0; }));
    EXPECT_NEAR(static_cast<double>(GetCurrentInputVolume()), 12000.0, 10.0);
    EXPECT_EQ(GetCurrentInputVolume(), 0) << "peak since the last call";
    std::vector<double> spectrum(246);
    ASSERT_EQ(GetFaxSpectrum(246, 800, 2600, -120, 0, spectrum.data()), 0);
    auto peak = std::max_element(spectrum.begin(), spectrum.end()) - spectrum.begin();
    // 246 points over 800 to 2600 Hz are 1800/245 ≈ 7.35 Hz apart; 2300 Hz lands near index 204.2,
    // so peak index 204 maps back to about 2298.5 Hz, within 15.
    EXPECT_NEAR(800.0 + 1800.0 * static_cast<double>(peak) / 245.0, 2300.0, 15.0);
}

// With the third configure argument false, a first pass of the fax starts nothing and adds no
// lines; after DoFaxStart a second pass counts one start without a start signal.
TEST(EngineApi, ManualModeIgnoresTonesAndFollowsStartAndStop)
{
    EngineSession session;
    session.configure(1.01519, 120, false);
    faxsynth::Picture picture = faxsynth::testChart(1810, 40);
    faxsynth::FaxParams params;
    params.phasingLines = 10;
    std::vector<int16_t> fax = faxsynth::synthesizeFax(picture, params);

    faxsynth::DecodeResult ignored = session.decode(fax, 11025);
    EXPECT_EQ(ignored.starts, 0);
    EXPECT_TRUE(ignored.finished.empty());
    EXPECT_EQ(GetFaxLineCount(), 0);

    DoFaxStart();
    faxsynth::DecodeResult received = session.decode(fax, 11025);
    EXPECT_EQ(received.starts, 1) << "the picture Start began";
    EXPECT_EQ(received.startSignals, 0);
    // At 120 lines per minute that is two rows per second of audio, so the count follows
    // fax.size() / 11025 × 2 within 10.
    EXPECT_NEAR(static_cast<double>(GetFaxLineCount()), fax.size() / 11025.0 * 2.0, 10.0);

    // The stop ends the picture (counting the row it ends in when that holds
    // half a row); nothing decoded afterwards adds to it.
    DoFaxStop();
    // The stop is seen as the message starting with "Stopped"; decoding the fax again must then
    // leave the line count and that message unchanged.
    ASSERT_TRUE(eventually([] { return message().rfind("Stopped", 0) == 0; }));
    int64_t lines = GetFaxLineCount();
    session.decode(fax, 11025);
    EXPECT_EQ(GetFaxLineCount(), lines);
    EXPECT_EQ(message().rfind("Stopped", 0), 0u);
}

// A recording's finished fax waits in the buffers until its finish is read;
// until then settings repaint it.
TEST(EngineApi, SettingsChangeRepaintsTheReceivedRows)
{
    // Waits until progress passes the stop signal's share of the timeline, in thousandths, and
    // then for the "Stop tone received" message. About 50 lines are expected: the 40 chart rows
    // plus 10 phasing lines.
    EngineSession session;
    faxsynth::FaxParams params;
    params.phasingLines = 10;
    faxsynth::Picture picture = faxsynth::testChart(1810, 40);
    std::vector<int16_t> fax = faxsynth::synthesizeFax(picture, params);
    faxsynth::FaxTimeline timeline = faxsynth::timelineFor(picture, params);
    ASSERT_EQ(FaxDecodeBlock(static_cast<int64_t>(fax.size()), fax.data(), 0, 11025), 0);
    ASSERT_TRUE(faxsynth::whileEngineMoves(
        [&] { return StillDecodingFaxBlock() >= 1000.0 * timeline.stopSignalBegin / timeline.total; }));
    ASSERT_TRUE(faxsynth::whileEngineMoves([] { return message().rfind("Stop tone received", 0) == 0; }))
        << "the stop signal is found";
    int64_t lines = GetFaxLineCount();
    ASSERT_NEAR(static_cast<double>(lines), 50.0, 2.0);
    const std::vector<uint8_t> &raw = session.rawBuffer();
    const std::vector<uint8_t> &bitmap = session.bitmap();
    // The raw buffer has one byte per pixel, the bitmap four; `pixel` reads the first byte of a
    // bitmap pixel in a 1810-wide row.
    auto pixel = [&](int64_t row, int64_t column) { return bitmap[static_cast<size_t>((row * 1810 + column) * 4)]; };

    // With first argument 50 and third 1, each shown pixel must be 255 minus the raw byte 50
    // columns further on; every 7th column of all rows but the last, which may be partial, is
    // checked.
    ASSERT_EQ(SetFaxSettings(50, 0, 1, 0, 0, 1.0), 0);
    auto invertedAndShifted = [&] {
        for (int64_t row = 0; row < lines - 1; ++row)
            for (int64_t column = 0; column < 1810; column += 7)
                if (pixel(row, column) != 255 - raw[static_cast<size_t>(row * 1810 + column + 50)])
                    return false;
        return true;
    };
    EXPECT_TRUE(eventually(invertedAndShifted));

    // With the second argument set to 1 instead, each pixel must be 255 where the shifted raw byte
    // is at least 128, otherwise 0.
    ASSERT_EQ(SetFaxSettings(50, 1, 0, 0, 0, 1.0), 0);
    auto twoLevel = [&] {
        for (int64_t row = 0; row < lines - 1; ++row)
            for (int64_t column = 0; column < 1810; column += 7)
                if (pixel(row, column) != (raw[static_cast<size_t>(row * 1810 + column + 50)] >= 128 ? 255 : 0))
                    return false;
        return true;
    };
    EXPECT_TRUE(eventually(twoLevel));
    std::vector<char> unused(DVD_TEXT_BLOCK);
    // The ready time is still set and the line count unchanged, so repainting added no rows.
    EXPECT_NE(GetFaxSavedReadyTime(unused.data()), 0);
    EXPECT_EQ(GetFaxLineCount(), lines);
}

TEST(EngineApi, LibraryExportsTheInterfaceAndNothingElse)
{
    // RTLD_NOW resolves every symbol at load, so an unresolved dependency fails here instead of at
    // a later call.
    void *library = dlopen(DVD_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const char *name : {"CreateFaxBackgroundThread",
                             "SetFaxBitmap",
                             "DoFaxStart",
                             "DoFaxStop",
                             "ClearTheFaxScreen",
                             "QuitFaxStuff",
                             "BuildSoundDeviceList",
                             "GetSoundDeviceInfo",
                             "StartSoundInput",
                             "StopSoundInput",
                             "SetAudioStreamingStatus",
                             "SetInputGain",
                             "setSoundOutputVolume",
                             "SetFaxSettings",
                             "SetLPM",
                             "SetFaxFilterValues",
                             "SetAptSatelliteRange",
                             "GetFaxLineCount",
                             "GetFaxMessage",
                             "GetFaxSavedReadyTime",
                             "GetFaxStartTime",
                             "GetFaxSpectrum",
                             "GetCurrentInputVolume",
                             "GetNumberOfLostPackets",
                             "get_syslog_text",
                             "FaxDecodeBlock",
                             "StillDecodingFaxBlock",
                             "StopFaxDecodeBlock",
                             "CreateUdpAudioListener",
                             "CloseUdpAudioListener",
                             "SendUdpCommand"})
        EXPECT_NE(dlsym(library, name), nullptr) << name;
    // _ZN3dvd6Engine8instanceEv is the mangled name of dvd::Engine::instance(); it must not be
    // exported.
    EXPECT_EQ(dlsym(library, "_ZN3dvd6Engine8instanceEv"), nullptr) << "engine internals are visible";
    dlclose(library);
}
