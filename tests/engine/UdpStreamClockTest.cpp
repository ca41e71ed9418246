#include "audio/UdpStreamClock.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace {

struct StreamCase {
    const char *name;
    int datagrams;
    std::set<int> dropped;
    double jitterSeconds;   // uniform 0..jitter added to each arrival
    double senderPpm;       // the sender's clock error
    double pauseAt = -1;    // index before which the sender pauses
    double pauseSeconds = 0;
    int64_t expectedLost;
    bool expectResync = false;
};

void PrintTo(const StreamCase &c, std::ostream *os)
{
    *os << c.name;
}

constexpr double kRate = 48000.0;
constexpr size_t kSamples = 480; // 10 ms datagrams

class UdpStreamClockCases : public testing::TestWithParam<StreamCase> {};

TEST_P(UdpStreamClockCases, CountsAndFillsOnlyMissingDatagrams)
{
    const StreamCase &c = GetParam();
    audio::UdpStreamClock clock(kRate);
    std::mt19937 random(3);
    std::uniform_real_distribution<double> jitter(0.0, c.jitterSeconds);
    int64_t lost = 0;
    double delivered = 0.0; // samples handed on, silence included
    bool resynchronised = false;
    double pause = 0.0;
    for (int i = 0; i < c.datagrams; ++i) {
        if (i == c.pauseAt)
            pause = c.pauseSeconds;
        if (c.dropped.count(i))
            continue;
        const double sent = (i + 1) * kSamples / kRate / (1.0 + c.senderPpm * 1e-6) + pause;
        const audio::UdpStreamClock::Arrival a = clock.arrival(100.0 + sent + jitter(random), kSamples);
        lost += a.lostDatagrams;
        resynchronised |= a.resynchronised;
        if (a.resynchronised)
            delivered = 0.0;
        delivered += double(a.silenceBefore);
        EXPECT_EQ(a.silenceBefore, size_t(a.lostDatagrams) * kSamples);
        if (!resynchronised) { // geometry: every datagram lands where it was sent
            EXPECT_EQ(delivered, double(i) * kSamples + pause * kRate) << "datagram " << i;
        }
        delivered += kSamples;
    }
    EXPECT_EQ(lost, c.expectedLost);
    EXPECT_EQ(resynchronised, c.expectResync);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, UdpStreamClockCases,
    testing::Values(StreamCase{"steady", 500, {}, 0.0, 0.0, -1, 0, 0},
                    StreamCase{"jitter", 500, {}, 0.004, 0.0, -1, 0, 0},
                    StreamCase{"oneLost", 500, {100}, 0.0, 0.0, -1, 0, 1},
                    StreamCase{"threeLost", 500, {100, 101, 102}, 0.0, 0.0, -1, 0, 3},
                    StreamCase{"lostInJitter", 500, {60, 200, 201, 350}, 0.003, 0.0, -1, 0, 4},
                    StreamCase{"slowSender", 6000, {}, 0.001, -300.0, -1, 0, 0},
                    StreamCase{"fastSender", 6000, {3000}, 0.001, 300.0, -1, 0, 1},
                    StreamCase{"shortPause", 300, {}, 0.0, 0.0, 150, 2.0, 200},
                    StreamCase{"longPause", 300, {}, 0.0, 0.0, 150, 30.0, 0, true}),
    [](const testing::TestParamInfo<StreamCase> &info) { return std::string(info.param.name); });

TEST(UdpStreamClock, RestartForgetsTheTimeline)
{
    audio::UdpStreamClock clock(kRate);
    for (int i = 0; i < 10; ++i)
        clock.arrival(i * 0.01, kSamples);
    clock.restart(8000.0);
    // Late by the old timeline, on time by the new one.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(clock.arrival(50.0 + i * 0.06, kSamples).lostDatagrams, 0);
}

} // namespace
