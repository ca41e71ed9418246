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
#include <set>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr auto kWait = 10s; // for what the listener's thread does, on a busy machine

// The listener with a clock the test moves, and a sink that collects samples.
class UdpAudioListenerTest : public testing::Test {
protected:
    UdpAudioListenerTest()
        : listener_([this](const float *s, size_t n, double rate) { collect(s, n, rate); },
                    [this](const std::string &line) {
                        std::lock_guard<std::mutex> lock(mutex_);
                        log_.push_back(line);
                    },
                    [this] { return clock_.load(); })
    {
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
// after its time was filled with silence: it is dropped and
// counted late, and every other sample keeps its index. Driven with datagrams
// and arrival times of the test's own, no socket and no real time.
TEST_F(UdpAudioListenerTest, ADatagramAfterItsTimeWasFilledIsDroppedAndCountedLate)
{
    constexpr double kRate = 8000.0;
    constexpr size_t kPerDatagram = 160; // 20 ms
    constexpr int kDatagrams = 200;
    constexpr int kHeldBack = 80;
    constexpr int kComesAfter = 95; // 300 ms late, after its time was filled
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

    EXPECT_EQ(listener_.lostDatagrams(), 1);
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
