// The UDP audio stream into the fax decoder over a simulated network: the
// listener driven with arrival times of the test's own, the engine decoding
// what it releases. Lost datagrams are filled and late ones dropped, so that
// every row of the picture stays where it belongs.
#include "FaxSynth.h"
#include "StreamedEngine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <random>
#include <set>

namespace {

constexpr int kColumns = 1810;

// A picture of grey blocks that differ from row to row, so that every row's
// horizontal position can be measured.
faxsynth::Picture blockPicture(int rows)
{
    faxsynth::Picture picture{kColumns, rows, std::vector<uint8_t>(size_t(kColumns) * rows)};
    std::mt19937 random(11);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < kColumns; x += 30) {
            const uint8_t grey = uint8_t(random() % 256);
            for (int k = x; k < std::min(kColumns, x + 30); ++k)
                picture.at(k, y) = grey;
        }
    return picture;
}

// Where in the source's line-after-line column stream a received row starts,
// searched in [from, to).
long rowPosition(const std::vector<uint8_t> &row, const faxsynth::Picture &source, long from, long to)
{
    const long total = long(source.grey.size());
    double bestError = std::numeric_limits<double>::max();
    long best = from;
    for (long p = std::max(0L, from); p < to && p + kColumns <= total; ++p) {
        double error = 0.0;
        for (int x = 0; x < kColumns; x += 2) {
            const double d = double(row[size_t(x)]) - source.grey[size_t(p + x)];
            error += d * d;
        }
        if (error < bestError) {
            bestError = error;
            best = p;
        }
    }
    return best;
}

// A fax received by hand (no start signal) over a network that loses four
// datagrams and holds one back past the loss evidence while the ones after it
// pass: the four are counted lost and filled, the held one's time is filled
// too and it is dropped as late, not lost, when it comes, and no row moves.
TEST(UdpStreamDecoding, LostAndLateDatagramsKeepEveryRowInPlace)
{
    constexpr int kRate = 8000;
    StreamedEngine stream(kRate);
    stream.engine().setSettings({0, 0, 0, 0, 0, 1.01519});
    stream.engine().setLpm(120);
    stream.engine().startFax();

    const faxsynth::Picture picture = blockPicture(24);
    faxsynth::FaxParams params;
    params.sampleRate = kRate;
    params.leadSeconds = params.startSeconds = params.stopSeconds = params.tailSeconds = 0.0;
    params.phasingLines = 0;
    params.blackAfterStopSeconds = 4.0; // pushes the decoder's look-ahead through
    const std::vector<int16_t> audio = faxsynth::synthesizeFax(picture, params);

    constexpr size_t kPerDatagram = 160; // 20 ms
    const std::set<size_t> dropped = {150, 151, 300, 420};
    constexpr size_t kHeldBack = 200; // comes just after datagram 235
    const auto network = simulatedNetwork(
        audio.size(), kPerDatagram, kRate, [&](size_t d) { return dropped.count(d) > 0; },
        [](size_t d) { return d == kHeldBack ? 0.705 : 0.002; }, [](size_t d) { return d == kHeldBack; });
    for (const SimulatedDatagram &datagram : network)
        stream.arrive(audio, datagram);
    stream.releaseBy(network.back().arrival + 1.0);

    EXPECT_EQ(stream.listener().lostDatagrams(), int64_t(dropped.size()));
    EXPECT_EQ(stream.listener().lateDatagrams(), 1);
    const int64_t lines = stream.engine().lineCount();
    ASSERT_GE(lines, 22);
    const long first = rowPosition(stream.row(1), picture, 0, 2 * kColumns);
    long largestShift = 0;
    for (int64_t r = 2; r < 22; ++r) {
        const long expected = first + (r - 1) * kColumns;
        const long shift = rowPosition(stream.row(r), picture, expected - 80, expected + 80) - expected;
        EXPECT_LE(std::abs(shift), 3) << "row " << r;
        largestShift = std::max(largestShift, std::abs(shift));
    }
    std::printf("%lld lost and %lld late of %zu datagrams, %lld rows, largest row shift %ld columns (a datagram "
                "is 72)\n",
                (long long)stream.listener().lostDatagrams(), (long long)stream.listener().lateDatagrams(),
                audio.size() / kPerDatagram, (long long)lines, largestShift);
}

} // namespace
