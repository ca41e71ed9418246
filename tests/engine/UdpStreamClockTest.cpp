#include "audio/UdpStreamClock.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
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
    // Datagrams the network holds back this long while the ones after them
    // pass (reordered): within the loss evidence they are played as they
    // come; past it their time is filled, and the datagram that then comes
    // for it is dropped as late, and no longer counted lost.
    std::map<int, double> heldBack = {};
    int64_t expectedLate = 0;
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
    int64_t late = 0;
    double delivered = 0.0; // samples handed on, silence included
    bool resynchronised = false;
    double pause = 0.0;
    // Around a datagram held back, the one dropped as late may be a neighbour
    // that came when the stream had run ahead: geometry is checked outside.
    const auto nearHeldBack = [&](int i) {
        for (const auto &[index, seconds] : c.heldBack)
            if (i >= index && i <= index + int(seconds * kRate / kSamples) + 1)
                return true;
        return false;
    };
    std::vector<std::pair<double, int>> arrivals; // (arrival, index) in the order they come
    const auto releaseOne = [&] {
        const audio::UdpStreamClock::Release r = clock.release();
        const int i = arrivals.front().second;
        arrivals.erase(arrivals.begin());
        lost += r.lostDatagrams;
        if (r.late) {
            ++late;
            return;
        }
        resynchronised |= r.resynchronised;
        delivered += double(r.silenceBefore);
        EXPECT_EQ(r.silenceBefore, size_t(r.lostDatagrams) * kSamples);
        const bool settled = (!c.stalls || i > lastDropped + 100) && !nearHeldBack(i);
        if (!resynchronised && settled) { // geometry: every datagram lands where it was sent
            EXPECT_EQ(delivered,
                      double(i) * kSamples + (i >= c.pauseAt && c.pauseAt >= 0 ? c.pauseSeconds * kRate : 0.0))
                << "datagram " << i;
        }
        delivered += kSamples;
    };
    std::vector<std::pair<double, int>> network; // (arrival, index), sorted below
    for (int i = 0; i < c.datagrams; ++i) {
        if (i == c.pauseAt)
            pause = c.pauseSeconds;
        if (c.dropped.count(i))
            continue;
        const double sent = (i + 1) * kSamples / kRate / (1.0 + c.senderPpm * 1e-6) + pause;
        const double delay = jitter(random) + (stalled(random) ? stall(random) : 0.0);
        const double arrived = std::max(lastArrival, 100.0 + sent + delay); // datagrams keep their order
        lastArrival = arrived;
        const auto held = c.heldBack.find(i);
        network.emplace_back(arrived + (held == c.heldBack.end() ? 0.0 : held->second), i);
    }
    std::stable_sort(network.begin(), network.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    // As the listener does: what is due before a datagram arrives is released
    // first, and datagrams are judged once all that arrived by then is in.
    for (size_t n = 0; n < network.size(); ++n) {
        const auto &[arrived, i] = network[n];
        while (clock.waiting() && clock.deadline() < arrived)
            releaseOne();
        clock.arrival(arrived, kSamples);
        arrivals.emplace_back(arrived, i);
        if (n + 1 == network.size() || network[n + 1].first > arrived)
            while (clock.ready(arrived))
                releaseOne();
    }
    while (clock.waiting())
        releaseOne();
    EXPECT_EQ(lost, c.expectedLost);
    EXPECT_EQ(late, c.expectedLate);
    EXPECT_EQ(resynchronised, c.expectResync);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, UdpStreamClockCases,
    testing::Values(
        StreamCase{"steady", 500, {}, 0.0, 0.0, -1, 0, 0}, StreamCase{"jitter", 500, {}, 0.004, 0.0, -1, 0, 0},
        StreamCase{"oneLost", 500, {100}, 0.0, 0.0, -1, 0, 1},
        StreamCase{"threeLost", 500, {100, 101, 102}, 0.0, 0.0, -1, 0, 3},
        StreamCase{"lostInJitter", 500, {60, 200, 201, 350}, 0.003, 0.0, -1, 0, 4},
        StreamCase{"stalls", 3000, {}, 0.003, 0.0, -1, 0, 0, false, true},
        StreamCase{"lostAmongStalls", 3000, {100, 1300, 1301, 2500}, 0.003, 0.0, -1, 0, 4, false, true},
        StreamCase{"slowSender", 6000, {}, 0.001, -300.0, -1, 0, 0},
        StreamCase{"fastSender", 6000, {3000}, 0.001, 300.0, -1, 0, 1},
        StreamCase{"shortPause", 300, {}, 0.0, 0.0, 150, 2.0, 200},
        StreamCase{"longPause", 300, {}, 0.0, 0.0, 150, 30.0, 0, true},
        StreamCase{
            "reorderedWithinTheLossEvidence", 500, {}, 0.0, 0.0, -1, 0, 0, false, false, {{100, 0.03}, {300, 0.3}}},
        StreamCase{"lateAfterItsTimeWasFilled", 500, {}, 0.0, 0.0, -1, 0, 0, false, false, {{100, 0.7}, {300, 1.5}}, 2},
        StreamCase{"lateAmongLosses", 800, {50, 51, 400}, 0.002, 0.0, -1, 0, 3, false, false, {{200, 0.7}}, 1}),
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

// An on-time datagram goes on as it arrives. One after a gap waits: until a
// datagram after it comes on time (nothing was lost), or the ones after it
// have kept coming late for the loss evidence (lost and filled), or, while
// nothing more comes, for the longest wait.
TEST(UdpStreamClock, OnlyADatagramAfterAGapWaits)
{
    const double interval = kSamples / kRate;
    const auto onTimeStream = [&](audio::UdpStreamClock &clock, double &at) {
        for (int i = 0; i < 10; ++i, at += interval) {
            clock.arrival(at, kSamples);
            ASSERT_TRUE(clock.ready(at)) << "datagram " << i;
            EXPECT_EQ(clock.release().lostDatagrams, 0);
        }
        at += interval; // one missing
        clock.arrival(at, kSamples);
        EXPECT_FALSE(clock.ready(at));
    };
    {
        audio::UdpStreamClock clock(kRate);
        double at = 10.0;
        onTimeStream(clock, at);
        EXPECT_DOUBLE_EQ(clock.deadline(), at + audio::UdpStreamClock::kLongestWaitSeconds);
        EXPECT_FALSE(clock.ready(clock.deadline() - 0.001)) << "nothing came after it";
        EXPECT_TRUE(clock.ready(clock.deadline()));
    }
    {
        audio::UdpStreamClock clock(kRate);
        double at = 10.0;
        onTimeStream(clock, at);
        const double next = at + interval;
        while ((at += interval) - next < audio::UdpStreamClock::kLossEvidenceSeconds) {
            clock.arrival(at, kSamples);
            EXPECT_FALSE(clock.ready(at)) << "late too, for " << at - next << " s";
        }
        clock.arrival(at, kSamples);
        ASSERT_TRUE(clock.ready(at));
        EXPECT_EQ(clock.release().lostDatagrams, 1);
        EXPECT_TRUE(clock.ready(at)) << "the ones after it are on time now";
    }
    {
        audio::UdpStreamClock clock(kRate);
        double at = 10.0;
        onTimeStream(clock, at);
        clock.arrival(at + 0.001, kSamples); // the missing one, right behind it
        ASSERT_TRUE(clock.ready(at + 0.001));
        EXPECT_EQ(clock.release().lostDatagrams, 0);
        EXPECT_EQ(clock.release().lostDatagrams, 0);
        EXPECT_FALSE(clock.waiting());
    }
    {
        audio::UdpStreamClock clock(kRate);
        double at = 10.0;
        onTimeStream(clock, at);
        const double burst = at + audio::UdpStreamClock::kLossEvidenceSeconds + 0.1;
        for (int i = 0; i < 5; ++i)
            clock.arrival(burst, kSamples);
        EXPECT_FALSE(clock.ready(burst)) << "late ones in one burst, as a sender catching up sends them";
        EXPECT_DOUBLE_EQ(clock.deadline(), burst + audio::UdpStreamClock::kLongestWaitSeconds);
    }
}

} // namespace
