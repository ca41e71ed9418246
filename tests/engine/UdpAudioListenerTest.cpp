#include "audio/UdpAudioListener.h"
#include "Eventually.h"
#include "LoopbackSocket.h"
#include "ResidentMemory.h"
#include "audio/UdpCommandSender.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <set>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr auto kWait = 10s; // for what the listener's thread does, on a busy machine

// The listener with a clock the test moves, and a sink that collects samples.
// The test can hold the listener's thread at its next reading of the clock, as
// a busy machine holds it: it goes on when the test lets it, late, and so is
// its clock.
class UdpAudioListenerTest : public testing::Test {
protected:
    UdpAudioListenerTest()
        : listener_([this](const float *s, size_t n, double rate) { collect(s, n, rate); },
                    [this](const std::string &line) {
                        std::lock_guard<std::mutex> lock(mutex_);
                        log_.push_back(line);
                    },
                    [this] { return readClock(); })
    {
    }

    double readClock()
    {
        std::unique_lock<std::mutex> lock(holdMutex_);
        if (holding_) {
            held_ = true;
            holdChanged_.notify_all();
            holdChanged_.wait(lock, [this] { return !holding_; });
            held_ = false;
        }
        return clock_.load();
    }

    // The listener's thread stops at its next reading of the clock.
    void holdListener()
    {
        std::lock_guard<std::mutex> lock(holdMutex_);
        holding_ = true;
    }

    bool waitUntilHeld()
    {
        std::unique_lock<std::mutex> lock(holdMutex_);
        return holdChanged_.wait_for(lock, kWait, [this] { return held_; });
    }

    void releaseListenerAt(double seconds)
    {
        std::lock_guard<std::mutex> lock(holdMutex_);
        clock_ = seconds;
        holding_ = false;
        holdChanged_.notify_all();
    }

    void collect(const float *s, size_t n, double rate)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        received_.insert(received_.end(), s, s + n);
        rate_ = rate;
        arrived_.notify_all();
    }

    bool waitForSamples(size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return arrived_.wait_for(lock, kWait, [&] { return received_.size() >= count; });
    }

    bool waitForReceived(uint64_t datagrams)
    {
        return eventually([&] { return listener_.datagramsReceived() >= datagrams; }, kWait);
    }

    // Waits until the sink's newest sample is `last`: what was sent before it has been delivered or dropped.
    bool waitForLastSample(int16_t last)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return arrived_.wait_for(lock, kWait,
                                 [&] { return !received_.empty() && received_.back() == last / 32768.0f; });
    }

    // Waits until the listener has logged a line: what was sent before the datagram that made it has been handled.
    bool waitForLogLine(const std::string &line)
    {
        return eventually(
            [&] {
                std::lock_guard<std::mutex> lock(mutex_);
                return std::find(log_.begin(), log_.end(), line) != log_.end();
            },
            kWait);
    }

    size_t receivedCount()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_.size();
    }

    // Moves the test clock past the longest wait of what has arrived.
    void passLongestWait() { clock_ = clock_ + audio::UdpStreamClock::kLongestWaitSeconds + 0.5; }

    // Hands a datagram of samples straight to the listener (no socket), as if
    // it had arrived at `seconds`, and releases what is due by then.
    void arrive(const std::vector<int16_t> &samples, double seconds)
    {
        std::vector<uint8_t> bytes(samples.size() * 2);
        for (size_t i = 0; i < samples.size(); ++i) {
            bytes[2 * i] = uint8_t(uint16_t(samples[i]) & 0xFF);
            bytes[2 * i + 1] = uint8_t(uint16_t(samples[i]) >> 8);
        }
        listener_.handleDatagram(bytes.data(), long(bytes.size()), &kSender, seconds);
        listener_.releaseReady(seconds);
    }

    static inline const sockaddr_in kSender = [] {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(40000);
        return a;
    }();

    void openOnLoopback()
    {
        ASSERT_EQ(listener_.open(0, true), 0);
        port_ = listener_.boundPort();
    }

    std::atomic<double> clock_{0.0};
    std::mutex holdMutex_;
    std::condition_variable holdChanged_;
    bool holding_ = false;
    bool held_ = false;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<float> received_;
    std::vector<std::string> log_;
    double rate_ = 0.0;
    audio::UdpAudioListener listener_;
    uint16_t port_ = 0;
};

TEST_F(UdpAudioListenerTest, DeliversLittleEndianSamplesAtTheStreamRate)
{
    openOnLoopback();
    listener_.selectStream(11025.0);
    LoopbackSocket sender;
    sender.sendSamples({0, 1, -1, 32767, -32768, 0x1234}, port_);
    ASSERT_TRUE(waitForReceived(1));
    passLongestWait();
    ASSERT_TRUE(waitForSamples(6));
    const std::vector<float> expected = {0.0f, 1 / 32768.0f, -1 / 32768.0f, 32767 / 32768.0f, -1.0f, 0x1234 / 32768.0f};
    EXPECT_EQ(received_, expected);
    EXPECT_EQ(rate_, 11025.0);
    EXPECT_EQ(listener_.senderAddress(), htonl(INADDR_LOOPBACK));
}

TEST_F(UdpAudioListenerTest, DropsMalformedDatagramsAndOtherSenders)
{
    openOnLoopback();
    listener_.selectStream(48000.0);
    LoopbackSocket stream, intruder;
    stream.sendSamples({100, 200}, port_);
    ASSERT_TRUE(waitForReceived(1));
    const uint8_t odd[3] = {1, 2, 3};
    stream.send(odd, sizeof odd, port_);
    stream.send(odd, 0, port_);
    intruder.sendSamples({7, 7, 7, 7}, port_);
    clock_ = 0.01;
    stream.sendSamples({300}, port_);
    ASSERT_TRUE(waitForReceived(2));
    passLongestWait();
    ASSERT_TRUE(waitForLastSample(300)); // released in arrival order: the dropped ones came before
    EXPECT_EQ(received_, (std::vector<float>{100 / 32768.0f, 200 / 32768.0f, 300 / 32768.0f}));
    EXPECT_EQ(listener_.lostDatagrams(), 0);

    // A new selection forgets the sender: the other one may stream now.
    listener_.selectStream(48000.0);
    intruder.sendSamples({7}, port_);
    ASSERT_TRUE(waitForReceived(3));
    passLongestWait();
    ASSERT_TRUE(waitForSamples(4));
}

TEST_F(UdpAudioListenerTest, AnotherSenderTakesOverOnlyAfterTheStreamFallsSilent)
{
    openOnLoopback();
    listener_.selectStream(8000.0);
    LoopbackSocket first, second;
    first.sendSamples({1}, port_);
    ASSERT_TRUE(waitForReceived(1));
    clock_ = 4.9; // the first sender has been silent for less than 5 s
    second.sendSamples({2}, port_);
    const uint8_t odd[3] = {1, 2, 3}; // handled after the samples: its log line says they were seen
    second.send(odd, sizeof odd, port_);
    ASSERT_TRUE(waitForLogLine("UDP audio: dropped a datagram of 3 bytes (1 so far)"));
    EXPECT_EQ(listener_.datagramsReceived(), 1u);
    clock_ = 5.1;
    second.sendSamples({3}, port_);
    ASSERT_TRUE(waitForReceived(2));
    passLongestWait();
    ASSERT_TRUE(waitForSamples(2));
    EXPECT_EQ(received_, (std::vector<float>{1 / 32768.0f, 3 / 32768.0f}));
}

TEST_F(UdpAudioListenerTest, ARateChangeTakesEffectAtOnce)
{
    openOnLoopback();
    listener_.selectStream(48000.0);
    LoopbackSocket sender;
    sender.sendSamples({1}, port_);
    ASSERT_TRUE(waitForSamples(1));
    EXPECT_EQ(rate_, 48000.0);
    listener_.selectStream(24000.0);
    clock_ = 0.1;
    sender.sendSamples({2}, port_);
    ASSERT_TRUE(waitForLastSample(2));
    EXPECT_EQ(received_, (std::vector<float>{1 / 32768.0f, 2 / 32768.0f}));
    EXPECT_EQ(rate_, 24000.0);
}

TEST_F(UdpAudioListenerTest, IgnoresTheStreamWhileNotSelected)
{
    openOnLoopback();
    LoopbackSocket sender;
    sender.sendSamples({1, 2, 3}, port_);
    listener_.selectStream(48000.0);
    listener_.deselect();
    sender.sendSamples({1, 2, 3}, port_);
    const uint8_t odd[3] = {1, 2, 3}; // handled in order, after the samples: its log line says they were seen
    sender.send(odd, sizeof odd, port_);
    ASSERT_TRUE(waitForLogLine("UDP audio: dropped a datagram of 3 bytes (1 so far)"));
    EXPECT_EQ(listener_.datagramsReceived(), 0u);
    EXPECT_EQ(receivedCount(), 0u);
}

// Sends a numbered ramp paced by the test clock, leaving out some datagrams:
// every sample that arrives must land at its own index (no jump after a loss).
TEST_F(UdpAudioListenerTest, LostDatagramsAreCountedAndFilledInPlace)
{
    openOnLoopback();
    constexpr double kRate = 12000.0;
    constexpr size_t kPerDatagram = 120;
    constexpr int kDatagrams = 300;
    const std::set<int> dropped = {40, 41, 150, 222, 223, 224};
    listener_.selectStream(kRate);
    LoopbackSocket sender;
    uint64_t sent = 0;
    for (int d = 0; d < kDatagrams; ++d) {
        std::vector<int16_t> samples(kPerDatagram);
        for (size_t i = 0; i < kPerDatagram; ++i)
            samples[i] = int16_t(1 + (d * kPerDatagram + i) % 30000);
        clock_ = (d + 1) * kPerDatagram / kRate;
        if (dropped.count(d))
            continue;
        sender.sendSamples(samples, port_);
        ++sent;
        ASSERT_TRUE(waitForReceived(sent)) << "datagram " << d;
    }
    passLongestWait();
    sender.sendSamples({1}, port_); // wakes the listener: what waits before it is released
    ++sent;
    ASSERT_TRUE(waitForReceived(sent));
    const size_t expected = kDatagrams * kPerDatagram;
    ASSERT_TRUE(waitForSamples(expected));
    EXPECT_EQ(listener_.lostDatagrams(), int64_t(dropped.size()));
    ASSERT_EQ(received_.size(), expected);
    for (size_t i = 0; i < received_.size(); ++i) {
        const bool lost = dropped.count(int(i / kPerDatagram)) > 0;
        const float source = float(1 + i % 30000) / 32768.0f;
        ASSERT_EQ(received_[i], lost ? 0.0f : source) << "sample " << i;
    }
    listener_.selectStream(kRate);
    EXPECT_EQ(listener_.lostDatagrams(), 0);
}

// A datagram held back on the network while the ones after it pass comes
// after its time was filled with silence: it is dropped and counted late, not
// lost, and every other sample keeps its index. Driven with datagrams and
// arrival times of the test's own, no socket and no real time.
TEST_F(UdpAudioListenerTest, ADatagramAfterItsTimeWasFilledIsDroppedAndCountedLate)
{
    constexpr double kRate = 8000.0;
    constexpr size_t kPerDatagram = 160; // 20 ms
    constexpr int kDatagrams = 200;
    constexpr int kHeldBack = 80;
    constexpr int kComesAfter = 115; // 700 ms late, after its time was filled
    listener_.selectStream(kRate);
    const auto datagram = [](int d) {
        std::vector<int16_t> samples(kPerDatagram);
        for (size_t i = 0; i < kPerDatagram; ++i)
            samples[i] = int16_t(1 + (d * kPerDatagram + i) % 30000);
        return samples;
    };
    const auto sentAt = [](int d) { return 5.0 + (d + 1) * kPerDatagram / kRate; };
    for (int d = 0; d < kDatagrams; ++d) {
        if (d != kHeldBack)
            arrive(datagram(d), sentAt(d));
        if (d == kComesAfter)
            arrive(datagram(kHeldBack), sentAt(d) + 0.001);
    }
    listener_.releaseReady(sentAt(kDatagrams) + 1.0);

    EXPECT_EQ(listener_.lostDatagrams(), 0);
    EXPECT_EQ(listener_.lateDatagrams(), 1);
    ASSERT_EQ(received_.size(), kDatagrams * kPerDatagram) << "the late datagram is not played as well";
    for (size_t i = 0; i < received_.size(); ++i) {
        const bool filled = int(i / kPerDatagram) == kHeldBack;
        ASSERT_EQ(received_[i], filled ? 0.0f : float(1 + i % 30000) / 32768.0f) << "sample " << i;
    }
    EXPECT_TRUE(std::find(log_.begin(), log_.end(),
                          "UDP audio: a datagram came after its time was filled with silence, dropped (1 so far)") !=
                log_.end());
    listener_.selectStream(kRate);
    EXPECT_EQ(listener_.lateDatagrams(), 0);
}

// A sender that stays a little over a datagram behind for longer than the
// loss evidence lasts, and then catches up a few milliseconds at a time: the
// datagram's time is filled when the evidence runs out, and the datagrams
// that come early as the sender catches up must not become the on-time mark
// step by step. The one that comes for the filled time is dropped and counted
// late, not lost, and the stream ends where it was sent, not a datagram
// ahead. Driven with arrival times of the test's own.
TEST_F(UdpAudioListenerTest, ASenderCatchingUpAfterItsTimeWasFilledEndsInPlace)
{
    constexpr double kRate = 11025.0;
    constexpr size_t kPerDatagram = 512;
    constexpr int kDatagrams = 160;
    listener_.selectStream(kRate);
    const auto due = [](int d) { return 5.0 + (d + 1) * kPerDatagram / kRate; };
    std::vector<double> sentAt(kDatagrams);
    for (int d = 0; d < kDatagrams; ++d)
        sentAt[size_t(d)] = due(d);
    for (int d = 40; d < 56; ++d)
        sentAt[size_t(d)] += 0.055;
    // Then 40, 30, 20, 10 and 0 ms behind, a tenth of a second each.
    for (int d = 56, step = 1; step <= 5; ++step)
        for (; d < kDatagrams && due(d) + 0.05 - 0.01 * step <= sentAt[55] + 0.1 * step; ++d)
            sentAt[size_t(d)] = due(d) + 0.05 - 0.01 * step;
    for (int d = 0; d < kDatagrams; ++d) {
        std::vector<int16_t> samples(kPerDatagram);
        for (size_t i = 0; i < kPerDatagram; ++i)
            samples[i] = int16_t(1 + (d * kPerDatagram + i) % 30000);
        arrive(samples, sentAt[size_t(d)]);
    }
    listener_.releaseReady(sentAt.back() + 5.0);

    EXPECT_EQ(listener_.lostDatagrams(), 0);
    EXPECT_EQ(listener_.lateDatagrams(), 1);
    ASSERT_EQ(received_.size(), kDatagrams * kPerDatagram) << "the stream ends as long as it was sent";
    for (size_t i = 100 * kPerDatagram; i < received_.size(); ++i)
        ASSERT_EQ(received_[i], float(1 + i % 30000) / 32768.0f) << "sample " << i;
}

// A sender and a listener thread that are late, scripted: 100 datagrams of
// 512 samples at 11025 Hz (a ramp numbered by sample), each sent when its
// last sample is due unless the script makes it late, and never before the
// one before it: what fell behind goes in a burst once the sender runs. The
// listener's thread is held at times, while a late datagram waits; it reads
// what came meanwhile when it goes on, with its clock as late as itself.
struct ScriptedStream {
    const char *name;
    std::map<int, double> lateSeconds;                   // datagrams the sender sends late, and how late
    std::set<int> lost;                                  // datagrams that never arrive
    std::vector<std::pair<double, double>> listenerHeld; // from, until (seconds)
};

constexpr double kScriptRate = 11025.0;
constexpr size_t kScriptPerDatagram = 512;
constexpr int kScriptDatagrams = 100;

double scriptDue(int d)
{
    return 1.0 + (d + 1) * double(kScriptPerDatagram) / kScriptRate;
}

int16_t scriptSample(size_t index)
{
    return int16_t(1 + index % 30000);
}

void PrintTo(const ScriptedStream &script, std::ostream *out)
{
    *out << script.name;
}

class ScriptedStreams : public UdpAudioListenerTest, public testing::WithParamInterface<ScriptedStream> {
protected:
    // Sends the script in time order; returns false when the listener did not keep up.
    bool play(const ScriptedStream &script)
    {
        enum Kind { Hold, Send, Release };
        struct Event {
            double at;
            Kind kind;
            int datagram;
        };
        std::vector<Event> events;
        double previous = 0.0;
        for (int d = 0; d < kScriptDatagrams; ++d) {
            const auto late = script.lateSeconds.find(d);
            previous = std::max(previous, scriptDue(d) + (late == script.lateSeconds.end() ? 0.0 : late->second));
            if (script.lost.count(d) == 0)
                events.push_back({previous, Send, d});
        }
        for (const auto &[from, until] : script.listenerHeld) {
            events.push_back({from, Hold, -1});
            events.push_back({until, Release, -1});
        }
        std::stable_sort(events.begin(), events.end(), [](const Event &a, const Event &b) {
            return a.at < b.at || (a.at == b.at && a.kind < b.kind);
        });
        LoopbackSocket sender;
        bool held = false;
        uint64_t sent = 0;
        for (const Event &e : events) {
            if (e.kind == Hold) {
                clock_ = e.at;
                holdListener();
                held = true;
                if (!waitUntilHeld())
                    return false;
            } else if (e.kind == Release) {
                releaseListenerAt(e.at);
                held = false;
            } else {
                if (!held)
                    clock_ = e.at;
                std::vector<int16_t> samples(kScriptPerDatagram);
                for (size_t i = 0; i < kScriptPerDatagram; ++i)
                    samples[i] = scriptSample(size_t(e.datagram) * kScriptPerDatagram + i);
                sender.sendSamples(samples, port_);
                ++sent;
            }
            if (!held && !waitForReceived(sent))
                return false;
        }
        return true;
    }
};

// Nothing that arrives is counted lost, nor filled with silence and played as
// well: every sample lands at its own index, and only a datagram that never
// came is silence, once.
TEST_P(ScriptedStreams, KeepEverySampleInPlace)
{
    const ScriptedStream &script = GetParam();
    openOnLoopback();
    listener_.selectStream(kScriptRate);
    ASSERT_TRUE(play(script));
    const size_t expected = kScriptDatagrams * kScriptPerDatagram;
    ASSERT_TRUE(waitForSamples(expected));
    std::lock_guard<std::mutex> lock(mutex_);
    EXPECT_EQ(listener_.lostDatagrams(), int64_t(script.lost.size()));
    EXPECT_EQ(listener_.lateDatagrams(), 0);
    ASSERT_EQ(received_.size(), expected);
    for (size_t i = 0; i < expected; ++i) {
        const bool lost = script.lost.count(int(i / kScriptPerDatagram)) > 0;
        ASSERT_EQ(received_[i], lost ? 0.0f : scriptSample(i) / 32768.0f) << "sample " << i;
    }
}

std::map<int, double> lateBy(int first, int count, double seconds)
{
    std::map<int, double> late;
    for (int d = first; d < first + count; ++d)
        late[d] = seconds;
    return late;
}

// Sent late (ms) by a paced sender on a machine at load 100: a stall, a burst
// that leaves it 36 ms behind, then 30 to 120 ms behind for a third of a
// second, a few datagrams at a time, before it caught up.
std::map<int, double> loadedMachineSender()
{
    const double milliseconds[] = {454, 407, 361, 315, 268, 222, 175, 129, 82, 36, 89, 50,
                                   124, 77,  31,  92,  46,  16,  0,   12,  5,  6,  11};
    std::map<int, double> late;
    for (int i = 0; i < int(std::size(milliseconds)); ++i)
        late[40 + i] = milliseconds[i] / 1000.0;
    return late;
}

INSTANTIATE_TEST_SUITE_P(
    LateAndBurst, ScriptedStreams,
    testing::Values(
        ScriptedStream{"LoadedMachineSender", loadedMachineSender(), {}, {}},
        // Three datagrams 0.25 s late, the burst after them read late.
        ScriptedStream{
            "HeldWhileTheBurstComes", lateBy(40, 3, 0.25), {}, {{scriptDue(42) + 0.249, scriptDue(42) + 0.27}}},
        // Datagrams 0.2 s late, the first of them waiting while the listener is
        // held past its longest wait, the rest unread.
        ScriptedStream{"HeldPastTheLongestWait", lateBy(40, 5, 0.2), {}, {{scriptDue(40) + 0.21, scriptDue(40) + 1.3}}},
        ScriptedStream{"SenderPausesAlone", lateBy(40, 1, 0.3), {}, {}},
        ScriptedStream{"LostWhileHeld", {}, {40}, {{scriptDue(41) + 0.005, scriptDue(43) + 0.02}}}),
    [](const testing::TestParamInfo<ScriptedStream> &param) { return std::string(param.param.name); });

// A flood of the largest datagrams before any is released (handed straight to
// the listener at one moment, as a receive thread that runs behind reads
// them): the samples held stay under a fixed number of bytes, every datagram
// that did not fit is counted as lost, and what was held is delivered whole.
TEST_F(UdpAudioListenerTest, AFloodOfLargeDatagramsKeepsMemoryBounded)
{
    listener_.selectStream(48000.0);
    const std::vector<uint8_t> largest(65504, 0x10); // 32752 samples of 0x1010
    constexpr int kFlood = 400;                      // 26 MB
    const int64_t before = residentBytes();
    int64_t peak = before;
    for (int i = 0; i < kFlood; ++i) {
        listener_.handleDatagram(largest.data(), long(largest.size()), &kSender, 1.0);
        peak = std::max(peak, residentBytes());
    }
    const uint64_t taken = listener_.datagramsReceived();
    const int64_t lost = listener_.lostDatagrams();
    if (kResidentMemoryTellsUse) {
        EXPECT_LT(peak - before, int64_t{64} << 20) << "grew by " << (peak - before) << " bytes";
    }
    EXPECT_EQ(int64_t(taken) + lost, kFlood);
    EXPECT_GT(lost, 0);
    EXPECT_LE(taken * largest.size(), audio::UdpAudioListener::kMaxWaitingBytes);

    listener_.releaseReady(2.0);
    EXPECT_EQ(receivedCount(), taken * largest.size() / 2);
}

TEST_F(UdpAudioListenerTest, BindsLoopbackOrAllAndRebinds)
{
    ASSERT_EQ(listener_.open(0, true), 0);
    EXPECT_EQ(listener_.boundAddress(), htonl(INADDR_LOOPBACK));
    ASSERT_EQ(listener_.open(0, false), 0);
    EXPECT_EQ(listener_.boundAddress(), htonl(INADDR_ANY));
    port_ = listener_.boundPort();
    listener_.selectStream(8000.0);
    LoopbackSocket().sendSamples({5}, port_);
    ASSERT_TRUE(waitForReceived(1));
    passLongestWait();
    EXPECT_TRUE(waitForSamples(1));
    listener_.close();
    listener_.close();
    EXPECT_FALSE(listener_.isOpen());
}

TEST_F(UdpAudioListenerTest, RebindingAndClosingWhileAStreamFlowsIsSafe)
{
    openOnLoopback();
    listener_.selectStream(8000.0);
    std::atomic<bool> sending{true};
    std::thread flood([&] {
        LoopbackSocket sender;
        const std::vector<int16_t> samples(160, 1000);
        while (sending)
            sender.sendSamples(samples, port_);
    });
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(listener_.open(port_, i % 2 == 0), 0) << "round " << i;
        clock_ = clock_ + 0.1;
        if (i % 10 == 9)
            listener_.close();
    }
    sending = false;
    flood.join();
    listener_.close();
    EXPECT_FALSE(listener_.isOpen());
}

TEST_F(UdpAudioListenerTest, ReportsABusyPort)
{
    LoopbackSocket other;
    EXPECT_LT(listener_.open(other.port(), true), 0);
    EXPECT_FALSE(listener_.isOpen());
}

TEST(UdpCommandSender, SendsToLoopbackBeforeAnyStream)
{
    LoopbackSocket radio;
    audio::UdpCommandSender sender;
    const char text[] = "staud:1";
    EXPECT_EQ(sender.send(text, sizeof text, radio.port()), long(sizeof text));
    const std::vector<uint8_t> got = radio.receive();
    EXPECT_EQ(std::string(got.begin(), got.end()), std::string(text, sizeof text));

    const std::vector<uint8_t> largest(65507, 'x');
    EXPECT_EQ(sender.send(largest.data(), 65507, radio.port()), 65507);
    EXPECT_EQ(radio.receive().size(), 65507u);
}

TEST(UdpCommandSender, RefusesBadLengthsPortsAndBroadcasts)
{
    LoopbackSocket radio;
    audio::UdpCommandSender sender;
    const std::vector<uint8_t> data(65508, 'y');
    for (int64_t length : {int64_t(0), int64_t(-1), int64_t(65508)})
        EXPECT_LT(sender.send(data.data(), length, radio.port()), 0) << length;
    EXPECT_LT(sender.send(nullptr, 4, radio.port()), 0);
    for (int64_t port : {int64_t(0), int64_t(-5), int64_t(65536)})
        EXPECT_LT(sender.send(data.data(), 4, port), 0) << port;

    sender.setHost(htonl(INADDR_BROADCAST));
    EXPECT_LT(sender.send(data.data(), 4, radio.port()), 0);
    sender.setHost(htonl(INADDR_LOOPBACK));
    EXPECT_EQ(sender.send(data.data(), 4, radio.port()), 4);
    EXPECT_EQ(radio.receive().size(), 4u);
    EXPECT_TRUE(radio.receive(50ms).empty()); // nothing else went out
}

} // namespace
