#include "Eventually.h"
#include "FakeSoundSystem.h"
#include "SoundSystemLeaks.h"
#include "WithoutHanging.h"
#include "audio/PortAudioSystem.h"
#include "audio/SoundInputs.h"
#include "audio/SoundServerSources.h"
#include "audio/SoundSystems.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <thread>

namespace {

using namespace std::chrono_literals;
using audio::AudioInputStream;
using audio::SoundDevice;

std::vector<SoundDevice> mixedDevices()
{
    return {{"Speakers (hw:0,0)", 0, 2, 48000, 0},
            {"Mic (hw:1,0)", 1, 0, 44100, 1},
            {"Headset", 2, 2, 48000, 2, 0, "headset.source"},
            {"Mic (hw:2,0)", 1, 0, 44100, 3}};
}

class SoundInputsTest : public testing::Test {
protected:
    SoundInputsTest() { makeInputs(); }

    // Inputs of a fresh sound system (whose capture is held stuck after `stuckAfter` of stall).
    void makeInputs(std::chrono::milliseconds stuckAfter = audio::SoundInputs::kStuckAfter)
    {
        inputs_.reset();
        auto fake = std::make_unique<FakeSoundSystem>();
        system_ = fake.get();
        system_->devices = mixedDevices();
        inputs_ = std::make_unique<audio::SoundInputs>(
            std::move(fake),
            [this](const float *s, size_t n, double rate) {
                std::lock_guard<std::mutex> lock(mutex_);
                if (n > 0)
                    lastSample_ = s[0];
                samples_ += n;
                rate_ = rate;
                cv_.notify_all();
            },
            [this](const std::string &line) {
                std::lock_guard<std::mutex> lock(mutex_);
                log_.push_back(line);
                cv_.notify_all();
            },
            stuckAfter);
    }

    ~SoundInputsTest() override { inputs_.reset(); } // capture ends before the sink goes

    size_t samples()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return samples_;
    }
    size_t logLines()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return log_.size();
    }
    float lastSample()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return lastSample_;
    }

    bool waitFor(const std::function<bool()> &condition)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return cv_.wait_for(lock, 10s, condition);
    }
    bool waitForSamples(size_t more)
    {
        size_t target;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            target = samples_ + more;
        }
        return waitFor([&] { return samples_ >= target; });
    }
    bool logContains(const std::string &text)
    {
        for (const std::string &line : log_)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    FakeSoundSystem *system_;
    std::unique_ptr<audio::SoundInputs> inputs_;
    std::mutex mutex_;
    std::condition_variable cv_;
    size_t samples_ = 0;
    float lastSample_ = 0.0f;
    double rate_ = 0.0;
    std::vector<std::string> log_;
};

TEST(SoundDeviceList, RecordingDevicesFirstWithStableUniqueNames)
{
    const audio::SoundDeviceList list(mixedDevices());
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list.inputCount(), 3u);
    const char *names[] = {"Mic", "Headset", "Mic #2", "Speakers"};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(list.device(i)->name, names[i]);
    EXPECT_EQ(list.inputRow("Mic #2"), 2u);
    EXPECT_FALSE(list.inputRow("Speakers"));
}

TEST(SoundDeviceList, FillsOnlyTheLaidOutBytes)
{
    const audio::SoundDeviceList list(mixedDevices());
    struct Expected {
        uint32_t words[6];
        const char *name;
        const char *source;
    };
    const Expected expected[] = {{{0, 1, 0, 0, 0xFFFFFFFF, 1}, "Mic", ""},
                                 {{1, 2, 2, 1, 0, 1}, "Headset", "headset.source"},
                                 {{2, 1, 0, 2, 0xFFFFFFFF, 1}, "Mic #2", ""},
                                 {{3, 0, 2, 0xFFFFFFFF, 1, 0}, "Speakers", ""}};
    const auto untouchedFrom = [](const std::vector<uint8_t> &block, size_t from, uint8_t fill) {
        return std::all_of(block.begin() + long(from), block.end(), [fill](uint8_t b) { return b == fill; });
    };
    for (size_t i = 0; i < 4; ++i) {
        std::vector<uint8_t> info(1024, 0xAB), name(1024, 0xCD);
        ASSERT_TRUE(list.fillInfo(i, info.data(), name.data()));
        uint32_t words[6];
        std::memcpy(words, info.data(), sizeof words);
        for (int w = 0; w < 6; ++w)
            EXPECT_EQ(words[w], expected[i].words[w]) << "device " << i << " word " << w;
        EXPECT_TRUE(std::all_of(info.begin() + 24, info.begin() + 32, [](uint8_t b) { return b == 0xAB; }));
        const char *source = reinterpret_cast<char *>(info.data()) + audio::SoundDeviceList::kSourceNameOffset;
        EXPECT_EQ(std::string(source), expected[i].source);
        EXPECT_TRUE(untouchedFrom(info, 32 + std::strlen(expected[i].source) + 1, 0xAB));
        EXPECT_EQ(std::string(reinterpret_cast<char *>(name.data())), expected[i].name);
        EXPECT_TRUE(untouchedFrom(name, std::strlen(expected[i].name) + 1, 0xCD));
    }
    std::vector<uint8_t> info(1024, 0xAB), name(1024, 0xCD);
    EXPECT_FALSE(list.fillInfo(4, info.data(), name.data()));
    EXPECT_FALSE(list.fillInfo(0, nullptr, name.data()));
    EXPECT_TRUE(std::all_of(info.begin(), info.end(), [](uint8_t b) { return b == 0xAB; }));
    EXPECT_TRUE(std::all_of(name.begin(), name.end(), [](uint8_t b) { return b == 0xCD; }));
}

// PortAudio's devices and the sound server's sources are one list; each
// device is opened by the system that listed it.
TEST(SoundSystems, EachDeviceOpensInTheSystemThatListedIt)
{
    auto first = std::make_unique<FakeSoundSystem>();
    auto second = std::make_unique<FakeSoundSystem>();
    FakeSoundSystem &portAudio = *first;
    FakeSoundSystem &server = *second;
    portAudio.devices = {{"pulse", 32, 32, 44100, 0}, {"Speakers", 0, 2, 48000, 1}};
    server.devices = {{"Monitor of SDR Output", 2, 0, 44100, -1, 0, "sdr.monitor"}};
    std::vector<std::unique_ptr<audio::SoundSystem>> systems;
    systems.push_back(std::move(first));
    systems.push_back(std::move(second));
    audio::SoundSystems both(std::move(systems));

    const std::vector<SoundDevice> listed = both.enumerate();
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[2].name, "Monitor of SDR Output");
    EXPECT_EQ(listed[2].system, 1);
    EXPECT_EQ(listed[0].system, 0);

    std::string error;
    EXPECT_TRUE(both.openInput(listed[2], error));
    EXPECT_TRUE(both.openInput(listed[0], error));
    EXPECT_EQ(server.opened(), std::vector<std::string>{"Monitor of SDR Output"});
    EXPECT_EQ(portAudio.opened(), std::vector<std::string>{"pulse"});
    SoundDevice unknown = listed[0];
    unknown.system = 2;
    EXPECT_FALSE(both.openInput(unknown, error));
    EXPECT_EQ(error, "device not available");
}

// Without a sound server, or with one that takes the connection and never
// answers, the listing gives no sources and returns; no server is started.
TEST(SoundServerSources, NoAnsweringServerGivesNoSources)
{
    char folder[] = "/tmp/sound-server-XXXXXX";
    ASSERT_TRUE(mkdtemp(folder));
    const std::string socketPath = std::string(folder) + "/native";
    const int silent = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(listen(silent, 4), 0);

    for (const std::string &server : {std::string(folder) + "/absent", socketPath}) {
        setenv("PULSE_SERVER", ("unix:" + server).c_str(), 1);
        audio::SoundServerSources sources;
        EXPECT_TRUE(sources.enumerate().empty()) << server;
    }
    unsetenv("PULSE_SERVER");
    close(silent);
    unlink(socketPath.c_str());
    rmdir(folder);

    std::string error;
    EXPECT_FALSE(audio::SoundServerSources().openInput({"Mic", 1, 0, 48000, 0}, error)) << "no source of the server";
    EXPECT_FALSE(error.empty());
}

TEST(SoundDeviceList, CutsLongNamesOnACharacterBoundary)
{
    std::string longName;
    for (int i = 0; i < 700; ++i)
        longName += "\xC3\xA9"; // é, two bytes
    const std::string cut = audio::stableDeviceName(longName);
    EXPECT_LE(cut.size(), 1023u);
    EXPECT_EQ(cut.size() % 2, 0u);
    EXPECT_EQ(audio::stableDeviceName("USB Audio: - (hw:3,0)"), "USB Audio: -");
    EXPECT_EQ(audio::stableDeviceName("pulse"), "pulse");
}

// Starting never lists (the sound system may not answer): before the first
// list there is no device to start.
TEST_F(SoundInputsTest, StartBeforeListingStartsNothing)
{
    EXPECT_FALSE(inputs_->start(0));
    EXPECT_EQ(system_->listings, 0);
    EXPECT_FALSE(inputs_->capturing());
    EXPECT_EQ(inputs_->buildList(), 4);
    ASSERT_TRUE(inputs_->start(0));
    ASSERT_TRUE(waitForSamples(2048));
    EXPECT_EQ(system_->opened(), std::vector<std::string>{"Mic"});
    EXPECT_EQ(lastSample(), 0.5f); // first channel of two
    {
        std::lock_guard<std::mutex> lock(mutex_);
        EXPECT_EQ(rate_, 44100.0);
    }
    inputs_->stop();
    inputs_->stop();
    EXPECT_FALSE(inputs_->capturing());
}

// A sound system that does not answer holds up its listing and nothing else:
// the other calls answer at once, a second listing waits for the first
// rather than asking the system again, and a stop meanwhile keeps the
// capture from resuming once the list comes.
TEST_F(SoundInputsTest, AListingThatHangsHoldsUpNoOtherCall)
{
    inputs_->buildList();
    inputs_->start(1); // "Headset"
    ASSERT_TRUE(waitForSamples(1024));
    system_->hold();
    std::atomic<int64_t> first{-1}, second{-1};
    std::thread listing([&] { first = inputs_->buildList(); });
    ASSERT_TRUE(eventually([&] { return system_->listings == 2; }));
    std::thread again([&] { second = inputs_->buildList(); });
    ASSERT_TRUE(waitFor([&] { return logContains("the listing under way answers"); }));
    EXPECT_EQ(inputs_->state(), audio::SoundCapture::State::Opening) << "to be taken up when the list comes";

    returnsWithoutHanging("the calls during a listing", [&] {
        std::vector<uint8_t> info(1024), name(1024);
        EXPECT_TRUE(inputs_->fillInfo(2, info.data(), name.data())) << "the last list still answers";
        EXPECT_FALSE(inputs_->start(0)) << "no start while the rows may change";
        EXPECT_TRUE(inputs_->setGain(1, 0.5));
        inputs_->stop();
        EXPECT_FALSE(inputs_->capturing());
    });
    system_->release();
    listing.join();
    again.join();
    EXPECT_EQ(first, 4);
    EXPECT_EQ(second, 4);
    EXPECT_EQ(system_->listings, 2) << "the second call took the first one's list";
    EXPECT_FALSE(inputs_->capturing()) << "stopped during the listing";
    EXPECT_EQ(system_->opened().size(), 1u);
    EXPECT_TRUE(inputs_->start(0));
    EXPECT_TRUE(waitFor([&] { return system_->opened().size() == 2; }));
}

TEST_F(SoundInputsTest, RowsCountRecordingDevicesOnly)
{
    EXPECT_EQ(inputs_->buildList(), 4);
    EXPECT_TRUE(inputs_->start(2));
    EXPECT_FALSE(inputs_->start(3)); // the fourth device cannot record
    EXPECT_FALSE(inputs_->start(-1));
    EXPECT_FALSE(inputs_->capturing());
    EXPECT_TRUE(waitFor([&] { return system_->opened() == std::vector<std::string>{"Mic #2"}; }));
}

TEST_F(SoundInputsTest, NoDevicesIsHarmless)
{
    system_->devices.clear();
    EXPECT_FALSE(inputs_->start(0));
    EXPECT_EQ(inputs_->buildList(), 0);
    EXPECT_FALSE(inputs_->setGain(0, 0.5));
    std::vector<uint8_t> info(1024), name(1024);
    EXPECT_FALSE(inputs_->fillInfo(0, info.data(), name.data()));
    inputs_->stop();
}

TEST_F(SoundInputsTest, GainAppliesToItsDeviceOnly)
{
    inputs_->buildList();
    EXPECT_TRUE(inputs_->setGain(0, 0.5));
    EXPECT_TRUE(inputs_->setGain(1, 2.0)); // clamped to 1
    for (int64_t row : {int64_t(-1), int64_t(3), int64_t(99)})
        EXPECT_FALSE(inputs_->setGain(row, 0.1)) << row;
    EXPECT_FALSE(inputs_->setGain(0, std::nan("")));

    inputs_->start(0);
    ASSERT_TRUE(waitForSamples(2048));
    EXPECT_EQ(lastSample(), 0.25f);
    inputs_->setGain(0, 0.0);
    ASSERT_TRUE(waitForSamples(4096));
    EXPECT_EQ(lastSample(), 0.0f);
    inputs_->start(1);
    ASSERT_TRUE(waitFor([&] { return system_->opened().size() == 2; }));
    ASSERT_TRUE(waitForSamples(4096));
    EXPECT_EQ(lastSample(), 0.5f);
}

TEST_F(SoundInputsTest, OverrunsAreCountedAndCaptureGoesOn)
{
    using R = AudioInputStream::Read;
    system_->script = {R::Ok, R::Overrun, R::Ok, R::Overrun};
    inputs_->buildList();
    inputs_->start(0);
    ASSERT_TRUE(waitForSamples(8 * 1024));
    EXPECT_EQ(inputs_->overruns(), 2);
    EXPECT_TRUE(inputs_->capturing());
    std::lock_guard<std::mutex> lock(mutex_);
    EXPECT_TRUE(logContains("overrun"));
}

TEST_F(SoundInputsTest, ALostDeviceEndsCaptureWithALogLine)
{
    using R = AudioInputStream::Read;
    system_->script = {R::Ok, R::Ok, R::Failed};
    inputs_->buildList();
    inputs_->start(0);
    ASSERT_TRUE(waitFor([&] { return logContains("lost: device unplugged"); }));
    EXPECT_TRUE(eventually([&] { return !inputs_->capturing(); }));
    inputs_->buildList();
    EXPECT_EQ(system_->opened().size(), 1u) << "a listing takes up no lost input";
    EXPECT_EQ(inputs_->state(), audio::SoundCapture::State::Idle);
    EXPECT_TRUE(inputs_->start(0)); // a new start works again
    EXPECT_TRUE(waitForSamples(1024));
}

TEST_F(SoundInputsTest, ListingAgainKeepsCapturingTheSameDevice)
{
    inputs_->buildList();
    inputs_->start(1); // "Headset"
    ASSERT_TRUE(waitForSamples(1024));
    system_->devices.erase(system_->devices.begin() + 1); // the first "Mic" is gone: "Headset" moves to row 0
    EXPECT_EQ(inputs_->buildList(), 3);
    ASSERT_TRUE(waitFor([&] { return system_->opened().size() == 2; }));
    EXPECT_EQ(system_->opened().back(), "Headset");
    EXPECT_TRUE(inputs_->capturing());

    system_->devices.erase(system_->devices.begin() + 1); // now "Headset" is gone too
    inputs_->buildList();
    EXPECT_FALSE(inputs_->capturing());
    std::lock_guard<std::mutex> lock(mutex_);
    EXPECT_TRUE(logContains("gone"));
}

// A sound system that stops answering (a sound server stopped with SIGSTOP)
// holds a read or the opening for as long as it pleases: a stop waits for it
// only a moment and leaves its thread behind, which from then on delivers and
// logs nothing, and ends by itself once the sound system lets it go.
TEST_F(SoundInputsTest, AStopLeavesBehindACaptureTheSoundSystemHolds)
{
    using State = audio::SoundCapture::State;
    inputs_->buildList();
    for (const bool holdsOpening : {false, true}) {
        SCOPED_TRACE(holdsOpening ? "held while opening" : "held while reading");
        system_->gateHoldsOpening = holdsOpening;
        if (holdsOpening)
            system_->gate->shut();
        inputs_->start(0);
        if (!holdsOpening) {
            ASSERT_TRUE(waitForSamples(2048));
            system_->gate->shut();
        }
        ASSERT_TRUE(eventually([&] { return system_->gate->waiting() == 1; }));
        EXPECT_EQ(inputs_->state(), holdsOpening ? State::Opening : State::Capturing);
        const size_t samplesBefore = samples();
        const size_t logBefore = logLines();

        EXPECT_FALSE(inputs_->stop());
        EXPECT_EQ(audio::SoundCapture::threadsLeftBehind(), 1);
        EXPECT_EQ(inputs_->state(), State::Idle);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ASSERT_EQ(log_.size(), logBefore + 1);
            EXPECT_NE(log_.back().find("left behind"), std::string::npos) << log_.back();
        }

        system_->gate->open();
        EXPECT_TRUE(eventually([] { return audio::SoundCapture::threadsLeftBehind() == 0; }));
        std::lock_guard<std::mutex> lock(mutex_);
        EXPECT_EQ(samples_, samplesBefore) << "a capture left behind delivered samples";
        EXPECT_EQ(log_.size(), logBefore + 1) << log_.back();
    }
    system_->gateHoldsOpening = false;
    EXPECT_TRUE(inputs_->start(0));
    EXPECT_TRUE(waitForSamples(1024));
    EXPECT_TRUE(inputs_->stop());
}

// The state tells a caller when to say the input is lost and when to start it
// again: a device that fails is lost until the next start; one whose sound
// system stops answering stalls and captures again once it answers.
TEST_F(SoundInputsTest, StateTellsCapturingStalledAndLost)
{
    using State = audio::SoundCapture::State;
    using R = AudioInputStream::Read;
    EXPECT_EQ(inputs_->state(), State::Idle);
    inputs_->buildList();
    inputs_->start(0);
    ASSERT_TRUE(waitForSamples(1024));
    EXPECT_EQ(inputs_->state(), State::Capturing);

    system_->gate->shut();
    EXPECT_TRUE(eventually([&] { return inputs_->state() == State::Stalled; }));
    EXPECT_TRUE(inputs_->capturing());
    system_->gate->open();
    EXPECT_TRUE(eventually([&] { return inputs_->state() == State::Capturing; }));

    system_->script = {R::Ok, R::Failed};
    inputs_->start(0);
    EXPECT_TRUE(eventually([&] { return inputs_->state() == State::Lost; }));
    EXPECT_FALSE(inputs_->capturing());
    system_->script.clear();
    inputs_->start(0);
    EXPECT_TRUE(eventually([&] { return inputs_->state() == State::Capturing; }));
    inputs_->stop();
    EXPECT_EQ(inputs_->state(), State::Idle);
}

// A capture whose read never returns while its sound server answers when
// asked (a deadlock inside the sound library) is left behind once it has
// stalled for the bound, and is stuck until the next start, which captures
// afresh; the capture left behind keeps what it holds and ends by itself
// once let go. While the server does not answer either (stopped with
// SIGSTOP) the capture is waited for, and the server asked again.
TEST_F(SoundInputsTest, ACaptureStuckWhileItsServerAnswersIsLeftBehind)
{
    using State = audio::SoundCapture::State;
    makeInputs(300ms);
    inputs_->buildList();
    inputs_->start(0);
    ASSERT_TRUE(waitForSamples(1024));
    const std::shared_ptr<Gate> stuck = system_->gate;
    system_->gate = std::make_shared<Gate>(); // later inputs read freely
    stuck->shut();
    EXPECT_TRUE(eventually([&] { return inputs_->state() == State::Stalled; }));
    EXPECT_TRUE(eventually([&] { return inputs_->state() == State::Stalled && system_->questions >= 2; }));
    EXPECT_EQ(audio::SoundCapture::threadsLeftBehind(), 0);

    system_->answers = true;
    EXPECT_TRUE(eventually([&] { return inputs_->state() == State::Stuck; }));
    EXPECT_EQ(audio::SoundCapture::threadsLeftBehind(), 1);
    EXPECT_EQ(stuck->waiting(), 1) << "the read is still held";
    EXPECT_FALSE(inputs_->capturing());
    {
        std::lock_guard<std::mutex> lock(mutex_);
        EXPECT_TRUE(logContains("Sound input Mic has given nothing for ")) << log_.back();
        EXPECT_TRUE(logContains("is stuck"));
        EXPECT_TRUE(logContains("left behind"));
    }
    inputs_->buildList();
    EXPECT_EQ(inputs_->state(), State::Idle) << "a listing takes up no stuck input";
    EXPECT_EQ(system_->opened().size(), 1u);

    ASSERT_TRUE(inputs_->start(0));
    EXPECT_TRUE(waitForSamples(1024));
    EXPECT_EQ(inputs_->state(), State::Capturing);
    stuck->open();
    EXPECT_TRUE(eventually([] { return audio::SoundCapture::threadsLeftBehind() == 0; }));
    EXPECT_TRUE(eventually([] { return audio::SoundInputs::questionsUnderWay() == 0; }));
    EXPECT_TRUE(waitForSamples(1024));
    EXPECT_TRUE(inputs_->stop());
}

// The real sound system of this machine, whatever it has: listing and a start
// must not fail, with or without devices.
TEST(PortAudioSystem, ListsAndStartsWithoutHarm)
{
    const SoundSystemLeaksIgnored leaks;
    audio::SoundInputs inputs(std::make_unique<audio::PortAudioSystem>(), nullptr, nullptr);
    const int64_t count = inputs.buildList();
    EXPECT_GE(count, 0);
    for (int64_t i = 0; i < count; ++i) {
        std::vector<char> info(1024), name(1024, 1);
        EXPECT_TRUE(inputs.fillInfo(i, info.data(), name.data()));
        EXPECT_LT(std::strlen(name.data()), 1024u);
    }
    inputs.start(0);
    std::this_thread::sleep_for(50ms);
    inputs.stop();
    EXPECT_FALSE(inputs.capturing());
}

} // namespace
