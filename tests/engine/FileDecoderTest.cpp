/*
 * Tests FileDecoder, which receives a file's samples through append after start announces their
 * total count. It feeds them to a decode callback on another thread and then calls a flush
 * callback until it returns true. Decoding continues without further calls from the test, which is
 * why results are polled with eventually. progressTenths stays above zero from hand-over until the
 * last flush, then drops to 0.0. append answers Yes, Refused (no file, stopped, ended or beyond
 * the announced count) or Full (too many samples already waiting).
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "Eventually.h"
#include "FileDecoder.h"
#include "WithoutHanging.h"

using namespace std::chrono_literals;
using Taken = dvd::FileDecoder::Taken;

namespace {

// Starts a file handed over whole, as FaxDecodeBlock does.
void startWhole(dvd::FileDecoder &decoder, const std::vector<int16_t> &samples)
{
    // The announced count equals the one block, so this single append completes the file.
    decoder.start(samples.size());
    ASSERT_EQ(decoder.append(samples.data(), samples.size()), Taken::Yes);
}

} // namespace

TEST(FileDecoder, ReportsProgressFromHandOverUntilTheLastSampleIsDone)
{
    std::atomic<bool> gate{false};
    std::atomic<size_t> fed{0};
    dvd::FileDecoder decoder(
        [&](const int16_t *, size_t count) -> size_t {
            // Returning 0 takes nothing, so the same samples stay pending and the file cannot end.
            if (!gate.load())
                return 0; // waiting, like a decoder holding a finished fax
            fed += count;
            return count;
        },
        [] { return true; });
    EXPECT_EQ(decoder.progressTenths(), 0.0);
    startWhole(decoder, std::vector<int16_t>(100000, 1));
    // Even with no sample decoded, a started file reports at least one tenth, so callers can tell
    // it from idle.
    EXPECT_GE(decoder.progressTenths(), 1.0);
    std::this_thread::sleep_for(20ms);
    EXPECT_GE(decoder.progressTenths(), 1.0) << "waiting still counts as decoding";
    gate = true;
    ASSERT_TRUE(eventually([&] { return decoder.progressTenths() == 0.0; }));
    EXPECT_EQ(fed.load(), 100000u);
}

TEST(FileDecoder, StopAbandonsAFileThatWouldWaitForever)
{
    // Neither callback ever makes progress, so without stop this file would never finish.
    dvd::FileDecoder decoder([](const int16_t *, size_t) -> size_t { return 0; }, [] { return false; });
    startWhole(decoder, std::vector<int16_t>(1000, 0));
    returnsWithoutHanging("FileDecoder::stop", [&decoder] { decoder.stop(); });
    EXPECT_EQ(decoder.progressTenths(), 0.0);
}

TEST(FileDecoder, FlushesTheHeldBackSignalBeforeReportingDone)
{
    std::atomic<int> flushes{0};
    // The flush answers false twice, so reaching 0.0 proves the decoder kept flushing until the
    // third call returned true.
    dvd::FileDecoder decoder([](const int16_t *, size_t count) { return count; }, [&] { return ++flushes >= 3; });
    startWhole(decoder, std::vector<int16_t>(10, 0));
    ASSERT_TRUE(eventually([&] { return decoder.progressTenths() == 0.0; }));
    EXPECT_EQ(flushes.load(), 3);
}

// A file in blocks: each is decoded in order as it comes, the file waits for
// the next one, and it ends only once the announced samples are all decoded.
TEST(FileDecoder, ABlockFileIsDecodedInOrderAndEndsWithItsLastSample)
{
    std::vector<int16_t> decoded;
    std::atomic<size_t> decodedCount{0};
    std::atomic<int> flushes{0};
    dvd::FileDecoder decoder(
        [&](const int16_t *samples, size_t count) {
            decoded.insert(decoded.end(), samples, samples + count);
            decodedCount = decoded.size();
            return count;
        },
        [&] { return ++flushes > 0; });
    const std::vector<int16_t> first{1, 2, 3}, second{4, 5};
    decoder.start(6);
    ASSERT_EQ(decoder.append(first.data(), first.size()), Taken::Yes);
    ASSERT_TRUE(eventually([&] { return decodedCount == 3; }));
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(flushes.load(), 0) << "the file waits for its next block";
    // Three of six announced samples are decoded, which is 50 percent, or 500.0 in tenths.
    EXPECT_NEAR(decoder.progressTenths(), 500.0, 0.1);
    ASSERT_EQ(decoder.append(second.data(), second.size()), Taken::Yes);
    // Five of the six announced samples are in, so two more would exceed the total.
    EXPECT_EQ(decoder.append(second.data(), second.size()), Taken::Refused) << "more than announced";
    const int16_t last = 6;
    ASSERT_EQ(decoder.append(&last, 1), Taken::Yes);
    ASSERT_TRUE(eventually([&] { return decoder.progressTenths() == 0.0; }));
    EXPECT_EQ(decoded, (std::vector<int16_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(flushes.load(), 1);
    EXPECT_EQ(decoder.append(&last, 1), Taken::Refused) << "the file has ended";
}

// The copies of blocks on either side of the size from which huge pages are
// asked for reach the decoder sample for sample.
TEST(FileDecoder, CopiesSmallAndLargeBlocksSampleForSample)
{
    // kAdvisedFrom is in bytes, so dividing by the sample size gives the threshold in samples; the
    // first two blocks lie just below and exactly at it.
    constexpr size_t kAdvised = dvd::HugePageAllocator<int16_t>::kAdvisedFrom / sizeof(int16_t);
    std::vector<int16_t> recording;
    std::vector<size_t> blockEnds;
    for (size_t size : {kAdvised - 1, kAdvised, 3 * kAdvised + 5, size_t{7}}) {
        for (size_t i = 0; i < size; ++i)
            recording.push_back(static_cast<int16_t>(recording.size() * 7919));
        blockEnds.push_back(recording.size());
    }
    std::vector<int16_t> decoded;
    dvd::FileDecoder decoder(
        [&](const int16_t *samples, size_t count) {
            decoded.insert(decoded.end(), samples, samples + count);
            return count;
        },
        [] { return true; });
    decoder.start(recording.size());
    size_t from = 0;
    for (size_t end : blockEnds) {
        // Blocks still waiting can make append answer Full, so each block is offered again until
        // it is taken.
        ASSERT_TRUE(eventually([&] { return decoder.append(recording.data() + from, end - from) == Taken::Yes; }));
        from = end;
    }
    ASSERT_TRUE(eventually([&] { return decoder.progressTenths() == 0.0; }));
    EXPECT_TRUE(decoded == recording);
}

TEST(FileDecoder, OnlySoManySamplesWait)
{
    std::atomic<bool> gate{false};
    std::atomic<int> offers{0};
    dvd::FileDecoder decoder(
        [&](const int16_t *, size_t count) -> size_t {
            ++offers;
            return gate ? count : 0;
        },
        [] { return true; });
    const int16_t sample = 0;
    EXPECT_EQ(decoder.append(&sample, 1), Taken::Refused) << "no file started";

    constexpr size_t kBound = dvd::FileDecoder::kMaxWaitingSamples;
    decoder.start(3 * kBound);
    const std::vector<int16_t> large(kBound + 1, 0), half(kBound / 2, 0);
    // A block larger than the bound is taken when nothing else waits, so one oversized block
    // cannot lock a file out.
    ASSERT_EQ(decoder.append(large.data(), large.size()), Taken::Yes) << "a block larger than the bound, alone";
    // The decoder takes that block and waits inside it; the next ones wait in line.
    ASSERT_TRUE(eventually([&] { return offers > 0; }));
    ASSERT_EQ(decoder.append(half.data(), half.size()), Taken::Yes);
    ASSERT_EQ(decoder.append(half.data(), half.size()), Taken::Yes);
    // The two halves already fill the waiting space, so even one more sample is turned away as
    // Full.
    EXPECT_EQ(decoder.append(&sample, 1), Taken::Full);
    gate = true;
    // Opening the gate drains the queue, after which a single sample fits again.
    EXPECT_TRUE(eventually([&] { return decoder.append(&sample, 1) == Taken::Yes; }));

    decoder.stop();
    EXPECT_EQ(decoder.append(&sample, 1), Taken::Refused) << "stopped";
}
