#include "audio/UdpStreamClock.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <set>

namespace {

struct StreamCase {
    const char *name;
    int datagrams;
    std::set<int> dropped;
    double jitterSeconds; // uniform 0..jitter added to each arrival
    double senderPpm;     // the sender's clock error
    double pauseAt = -1;  // index before which the sender pauses
    double pauseSeconds = 0;
    int64_t expectedLost;
    bool expectResync = false;
    // One datagram in 20 is held up to 30 times the jitter and the ones behind
    // it queue. A loss right after a long hold may be filled a few datagrams
    // early (the arrivals cannot tell), so only the later geometry is checked.
    bool stalls = false;
};

void PrintTo(const StreamCase &c, std::ostream *os)
{
    *os << c.name;
}

constexpr double kRate = 48000.0;
constexpr size_t kSamples = 480; // 10 ms datagrams

class UdpStreamClockCases : public testing::TestWithParam<StreamCase> { };

TEST_P(UdpStreamClockCases, CountsAndFillsOnlyMissingDatagrams)
{
    const StreamCase &c = GetParam();
    audio::UdpStreamClock clock(kRate);
    std::mt19937 random(3);
    std::uniform_real_distribution<double> jitter(0.0, c.jitterSeconds);
    std::uniform_real_distribution<double> stall(0.0, 30.0 * c.jitterSeconds);
    std::bernoulli_distribution stalled(c.stalls ? 0.05 : 0.0);
    const int lastDropped = c.dropped.empty() ? -1 : *c.dropped.rbegin();
    double lastArrival = 0.0;
    int64_t lost = 0;
    double delivered = 0.0; // samples handed on, silence included
    bool resynchronised = false;
    double pause = 0.0;
    std::deque<int> waiting; // indexes of the datagrams in the look-ahead
    const auto releaseOne = [&] {
        const audio::UdpStreamClock::Release r = clock.release();
        const int i = waiting.front();
        waiting.pop_front();
        lost += r.lostDatagrams;
        resynchronised |= r.resynchronised;
        delivered += double(r.silenceBefore);
        EXPECT_EQ(r.silenceBefore, size_t(r.lostDatagrams) * kSamples);
        const bool settled = !c.stalls || i > lastDropped + 100;
        if (!resynchronised && settled) { // geometry: every datagram lands where it was sent
            EXPECT_EQ(delivered,
                      double(i) * kSamples + (i >= c.pauseAt && c.pauseAt >= 0 ? c.pauseSeconds * kRate : 0.0))
                << "datagram " << i;
        }
        delivered += kSamples;
    };
    for (int i = 0; i < c.datagrams; ++i) {
        if (i == c.pauseAt)
            pause = c.pauseSeconds;
        if (c.dropped.count(i))
            continue;
        const double sent = (i + 1) * kSamples / kRate / (1.0 + c.senderPpm * 1e-6) + pause;
        const double delay = jitter(random) + (stalled(random) ? stall(random) : 0.0);
        const double arrived = std::max(lastArrival, 100.0 + sent + delay); // datagrams keep their order
        lastArrival = arrived;
        clock.arrival(arrived, kSamples);
        waiting.push_back(i);
        while (clock.ready(arrived))
            releaseOne();
    }
    while (clock.waiting())
        releaseOne();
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
                    StreamCase{"stalls", 3000, {}, 0.003, 0.0, -1, 0, 0, false, true},
                    StreamCase{"lostAmongStalls", 3000, {100, 1300, 1301, 2500}, 0.003, 0.0, -1, 0, 4, false, true},
                    StreamCase{"slowSender", 6000, {}, 0.001, -300.0, -1, 0, 0},
                    StreamCase{"fastSender", 6000, {3000}, 0.001, 300.0, -1, 0, 1},
                    StreamCase{"shortPause", 300, {}, 0.0, 0.0, 150, 2.0, 200},
                    StreamCase{"longPause", 300, {}, 0.0, 0.0, 150, 30.0, 0, true}),
    [](const testing::TestParamInfo<StreamCase> &testCase) { return std::string(testCase.param.name); });

TEST(UdpStreamClock, RestartForgetsTheTimeline)
{
    audio::UdpStreamClock clock(kRate);
    for (int i = 0; i < 10; ++i)
        clock.arrival(i * 0.01, kSamples);
    clock.restart(8000.0);
    EXPECT_FALSE(clock.waiting());
    // Late by the old timeline, on time by the new one.
    for (int i = 0; i < 10; ++i)
        clock.arrival(50.0 + i * 0.06, kSamples);
    while (clock.waiting())
        EXPECT_EQ(clock.release().lostDatagrams, 0);
}

TEST(UdpStreamClock, WaitsForTheLookAhead)
{
    audio::UdpStreamClock clock(kRate);
    clock.arrival(1.0, kSamples);
    EXPECT_FALSE(clock.ready(1.0 + audio::UdpStreamClock::kLookAheadSeconds - 0.01));
    EXPECT_TRUE(clock.ready(1.0 + audio::UdpStreamClock::kLookAheadSeconds));
}

} // namespace
