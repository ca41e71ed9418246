// Capture from a real PulseAudio server of the test's own, through the
// engine's C interface, while that server misbehaves: stopped with SIGSTOP
// (it holds its connections and answers nothing), or ended and started
// again as an update of the desktop's sound server does. The engine is one
// per process and each test quits it, so each runs in a process of its own.
#include "Eventually.h"
#include "PrivateSoundServer.h"
#include "QuitDeadline.h"
#include "SoundSystemLeaks.h"
#include "WithoutHanging.h"
#include "divedovodorodo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The input row of the server's source that records the sink.
std::optional<int64_t> sinkMonitorRow()
{
    const SoundSystemLeaksIgnored pluginLeaks;
    const int64_t count = BuildSoundDeviceList();
    for (int64_t i = 0; i < count; ++i) {
        char info[DVD_TEXT_BLOCK] = {}, name[DVD_TEXT_BLOCK] = {};
        if (GetSoundDeviceInfo(i, info, name) == 0 && std::strcmp(name, PrivateSoundServer::kSourceDescription) == 0)
            return i; // recording devices come first: the index is the input row
    }
    return std::nullopt;
}

class LiveSoundServer : public ::testing::Test {
protected:
    // In the test's process and in the one it runs in (see below) alike.
    void SetUp() override
    {
        if (const std::string why = server.startAsTheServerOfThisProcess(); !why.empty())
            GTEST_SKIP() << why;
    }

    // The test ends the engine of its process: it runs in one of its own,
    // recording from the server's sink, which ends with it.
    void recordInAProcessOfItsOwn(const std::function<void()> &test)
    {
        quitsInAProcessOfItsOwn([&] {
            if (startsRecording())
                test();
            server.end();
        });
    }

    bool startsRecording()
    {
        const std::optional<int64_t> found = sinkMonitorRow();
        if (!found) {
            ADD_FAILURE() << "no source \"" << PrivateSoundServer::kSourceDescription << "\"";
            return false;
        }
        row = *found;
        EXPECT_EQ(StartSoundInput(row), 0);
        const bool capturing = eventually([] { return GetSoundInputState() == DVD_SOUND_INPUT_CAPTURING; }, 60s);
        EXPECT_TRUE(capturing);
        return capturing;
    }

    // A tone played into the sink reaches the engine's level meter.
    bool toneReachesTheEngine()
    {
        const std::string tone = server.folder() + "/tone.wav";
        PrivateSoundServer::writeTone(tone, 1900.0, 3.0);
        bool played = false;
        std::thread player([&] { played = server.play(tone); });
        GetCurrentInputVolume(); // the level since the last reading
        const bool heard = eventually([] { return GetCurrentInputVolume() > 8000; }, 30s);
        player.join();
        return played && heard;
    }

    PrivateSoundServer server;
    int64_t row = -1;
};

} // namespace

// A stopped server holds the capture's read and every new opening: the
// capture says it stalls, and neither a stop, a new start nor the quit waits
// for the server; the quit says a thread was left behind.
TEST_F(LiveSoundServer, AStoppedServerHoldsNeitherStopNorQuit)
{
    recordInAProcessOfItsOwn([this] {
        server.freeze();
        EXPECT_TRUE(eventually([] { return GetSoundInputState() == DVD_SOUND_INPUT_STALLED; }, 60s));
        returnsWithoutHanging("StopSoundInput", [] { StopSoundInput(); });
        EXPECT_EQ(GetSoundInputState(), DVD_SOUND_INPUT_IDLE);
        returnsWithoutHanging("StartSoundInput", [this] { EXPECT_EQ(StartSoundInput(row), 0); });
        EXPECT_TRUE(eventually([] { return GetSoundInputState() == DVD_SOUND_INPUT_STALLED; }, 60s));
        EXPECT_EQ(quitWithoutHanging(), 1);
    });
}

// A server that ends takes the capture with it, which the engine notices;
// once a server runs again with the same sink, a new start records from it.
TEST_F(LiveSoundServer, AServerThatEndedIsRecordedAgainOnceItRunsAgain)
{
    recordInAProcessOfItsOwn([this] {
        ASSERT_TRUE(server.restart()) << server.whyNot();
        EXPECT_TRUE(eventually([] { return GetSoundInputState() == DVD_SOUND_INPUT_LOST; }, 60s));
        ASSERT_EQ(StartSoundInput(row), 0);
        ASSERT_TRUE(eventually([] { return GetSoundInputState() == DVD_SOUND_INPUT_CAPTURING; }, 60s));
        EXPECT_TRUE(toneReachesTheEngine());
        EXPECT_EQ(quitWithoutHanging(), 0);
    });
}
