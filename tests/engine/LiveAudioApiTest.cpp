// The live-audio part of the engine's C interface, through the library as the
// program loads it: the UDP audio stream into the fax decoder, satellite (APT)
// pictures in fax type 2, SendUdpCommand and the guards of every call. (How
// the stream keeps the geometry across lost and late datagrams is shown over
// a simulated network, in UdpStreamDecodingTest.)
#include "AptSignalSynth.h"
#include "EngineSession.h"
#include "Eventually.h"
#include "LoopbackSocket.h"
#include "QuitDeadline.h"
#include "SoundSystemLeaks.h"
#include "divedovodorodo.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr int kColumns = 1810;

uint16_t freeLoopbackPort()
{
    return LoopbackSocket().port();
}

std::vector<std::vector<uint8_t>> bitmapRows(const faxsynth::EngineSession &session, int64_t lines)
{
    const faxsynth::ReceivedFax fax = session.snapshot(lines);
    std::vector<std::vector<uint8_t>> rows;
    for (int64_t r = 0; r < fax.lineCount; ++r)
        rows.emplace_back(fax.grey.begin() + r * kColumns, fax.grey.begin() + (r + 1) * kColumns);
    return rows;
}

// A satellite recording decodes as APT even when no live-audio call came
// first: the file path alone must reach the APT decoder. Every whole line of
// the recording is painted once, the last one too, from the first whole
// line on.
TEST(LiveAudioApi, SatelliteModePaintsEachAptLineOnOneAlignedRow)
{
    faxsynth::EngineSession session;
    SetFaxSettings(0, 2, 0, 0, 0, 1.01519);
    ASSERT_EQ(DoFaxStart(), 0);

    aptsynth::Options options;
    options.lines = 40;
    options.snrDb = 20.0;
    options.clockErrorPpm = 150.0;
    const aptsynth::Signal signal(options);
    std::vector<int16_t> samples;
    for (float s : signal.samples())
        samples.push_back(int16_t(std::lround(s * 32767.0f)));
    const faxsynth::DecodeResult result = session.decode(samples, int(options.sampleRate));
    ASSERT_TRUE(result.completed);

    const int64_t lines = GetFaxLineCount();
    EXPECT_EQ(lines, options.lines - 1); // the recording begins inside line 0
    const aptsynth::Evaluation e = aptsynth::evaluate(signal, bitmapRows(session, lines));
    EXPECT_EQ(e.firstLine, 1);
    ASSERT_GT(e.lines, 30);
    EXPECT_EQ(e.alignedLines, e.lines);
    EXPECT_GT(e.correlationA, 0.95);
    EXPECT_GT(e.correlationB, 0.95);
}

// Automatic mode with free run on the live stream (sent faster than real
// time): free run paints until the start signal, the fax is finished once and
// kept whole until the program has read it, free run paints on after the
// stop, and the engine shuts down. Each picture reports its start; the
// fax's alone was begun by a start signal.
void decodeAutomaticFreeRunStreamAndQuit()
{
    faxsynth::EngineSession session;
    SetFaxSettings(0, 0, 0, 1, 1, 1.01519);
    const uint16_t port = freeLoopbackPort();
    ASSERT_EQ(CreateUdpAudioListener(port, 1), 0);
    constexpr int kRate = 8000;
    ASSERT_EQ(SetAudioStreamingStatus(1, kRate), 0);

    const faxsynth::Picture picture = faxsynth::testChart(1810, 30);
    faxsynth::FaxParams params;
    params.sampleRate = kRate;
    params.leadSeconds = 1.0;
    params.startSeconds = 4.0;
    params.phasingLines = 16;
    params.stopSeconds = 4.0;
    params.blackAfterStopSeconds = 5.0; // pushes the decoder's look-ahead through
    params.tailSeconds = 0.0;
    const std::vector<int16_t> audio = faxsynth::synthesizeFax(picture, params);

    std::atomic<bool> sent{false};
    std::thread radio([&] {
        constexpr size_t kPerDatagram = 160; // 20 ms, sent every 2.5 ms
        LoopbackSocket socket;
        const auto begin = std::chrono::steady_clock::now();
        for (size_t d = 0; d * kPerDatagram < audio.size(); ++d) {
            std::this_thread::sleep_until(begin + std::chrono::microseconds(int64_t(d) * 2500));
            socket.sendSamples(audio.data() + d * kPerDatagram, std::min(kPerDatagram, audio.size() - d * kPerDatagram),
                               port);
        }
        sent = true;
    });

    // Polls as the program does, until free run has painted on past the stop
    // signal (4 s, 8 rows) into the black after it, a picture begun after the
    // fax, the whole stream sent.
    int starts = 0, startSignals = 0;
    std::vector<faxsynth::ReceivedFax> finished;
    bool afterTheFax = false;
    std::vector<char> block(DVD_TEXT_BLOCK);
    const bool pastTheStop = eventually(
        [&] {
            if (GetFaxSavedReadyTime(block.data()) != 0) // its rows are all counted by now
                finished.push_back(session.snapshot(GetFaxLineCount()));
            if (GetFaxStartTime(block.data()) != 0) {
                ++starts;
                startSignals += std::string(block.data()) == "start signal" ? 1 : 0;
            }
            const int64_t lines = GetFaxLineCount();
            afterTheFax = afterTheFax || (!finished.empty() && lines < finished.back().lineCount);
            return sent && afterTheFax && lines >= 12;
        },
        60s);
    radio.join();
    EXPECT_TRUE(pastTheStop) << finished.size() << " finished, " << GetFaxLineCount() << " rows";

    EXPECT_EQ(startSignals, 1);
    EXPECT_EQ(starts, 3) << "free run before the fax, the fax, free run after it";
    EXPECT_EQ(finished.size(), 1u) << "the fax; the few rows of free run before it are no picture of their own";
    if (finished.size() == 1) {
        EXPECT_NEAR(double(finished[0].lineCount), params.phasingLines + picture.height, 2.0);
        EXPECT_GT(faxsynth::alignWithSource(finished[0], picture, params.phasingLines).correlation, 0.9);
    }
    EXPECT_EQ(quitWithoutHanging(), 0);
}

// QuitFaxStuff ends the engine of the process: in one of its own.
TEST(LiveAudioApi, AutomaticFreeRunStreamFinishesEachPictureOnceAndQuits)
{
    quitsInAProcessOfItsOwn(decodeAutomaticFreeRunStreamAndQuit);
}

TEST(LiveAudioApi, SendUdpCommandReachesLoopbackOnly)
{
    LoopbackSocket radio;
    const char text[] = "vrxct:0";
    EXPECT_EQ(SendUdpCommand(text, sizeof text, radio.port()), int64_t(sizeof text));
    const std::vector<uint8_t> got = radio.receive();
    EXPECT_EQ(std::string(got.begin(), got.end()), std::string(text, sizeof text));
    EXPECT_LT(SendUdpCommand(text, 0, radio.port()), 0);
    EXPECT_LT(SendUdpCommand(text, 65508, radio.port()), 0);
    EXPECT_LT(SendUdpCommand(nullptr, 4, radio.port()), 0);
    EXPECT_LT(SendUdpCommand(text, 4, 0), 0);
    EXPECT_LT(SendUdpCommand(text, 4, 70000), 0);
}

TEST(LiveAudioApi, RefusesBadArgumentsHarmlessly)
{
    const SoundSystemLeaksIgnored leaks; // the first start lists the sound devices
    char info[1024], name[1024];
    EXPECT_LT(GetSoundDeviceInfo(-1, info, name), 0);
    EXPECT_LT(GetSoundDeviceInfo(100000, info, name), 0);
    EXPECT_LT(StartSoundInput(-1), 0);
    EXPECT_EQ(StopSoundInput(), 0);
    EXPECT_EQ(StopSoundInput(), 0);
    EXPECT_LT(SetInputGain(-1, 0.5), 0);
    EXPECT_LT(SetInputGain(100000, 0.5), 0);
    for (int64_t rate : {int64_t(0), int64_t(1999), int64_t(384001)})
        EXPECT_LT(SetAudioStreamingStatus(1, rate), 0) << rate;
    EXPECT_LT(SetAudioStreamingStatus(-1, 48000), 0);
    EXPECT_EQ(SetAudioStreamingStatus(2, 2000), 0);
    EXPECT_EQ(SetAudioStreamingStatus(2, 384000), 0); // a new rate for the same stream
    EXPECT_EQ(SetAudioStreamingStatus(0, 0), 0);
    EXPECT_LT(CreateUdpAudioListener(0, 1), 0);
    EXPECT_LT(CreateUdpAudioListener(65536, 1), 0);
    for (double km : {0.0, -1.0, 10001.0, double(std::nan("")), double(INFINITY)})
        EXPECT_LT(SetAptSatelliteRange(km), 0) << km;
    EXPECT_EQ(SetAptSatelliteRange(10000.0), 0);
    EXPECT_EQ(GetNumberOfLostPackets(), 0);
}

void callEverythingAfterShutdown()
{
    EXPECT_EQ(QuitFaxStuff(), 0);
    EXPECT_EQ(BuildSoundDeviceList(), 0);
    EXPECT_LT(StartSoundInput(0), 0);
    EXPECT_LT(CreateUdpAudioListener(freeLoopbackPort(), 1), 0);
    EXPECT_LT(SetAudioStreamingStatus(1, 48000), 0);
    EXPECT_EQ(StopSoundInput(), 0);
    EXPECT_EQ(CloseUdpAudioListener(), 0);
}

TEST(LiveAudioApi, EverythingIsHarmlessAfterShutdown)
{
    quitsInAProcessOfItsOwn(callEverythingAfterShutdown);
}

} // namespace
