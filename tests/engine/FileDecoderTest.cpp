#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "Eventually.h"
#include "FileDecoder.h"

using namespace std::chrono_literals;

TEST(FileDecoder, ReportsProgressFromHandOverUntilTheLastSampleIsDone)
{
    std::atomic<bool> gate{false};
    std::atomic<size_t> fed{0};
    dvd::FileDecoder decoder(
        [&](const int16_t *, size_t count) -> size_t {
            if (!gate.load())
                return 0; // waiting, like a decoder holding a finished fax
            fed += count;
            return count;
        },
        [] { return true; });
    EXPECT_EQ(decoder.progressTenths(), 0.0);
    decoder.start(std::vector<int16_t>(100000, 1));
    EXPECT_GE(decoder.progressTenths(), 1.0);
    std::this_thread::sleep_for(20ms);
    EXPECT_GE(decoder.progressTenths(), 1.0) << "waiting still counts as decoding";
    gate = true;
    ASSERT_TRUE(eventually([&] { return decoder.progressTenths() == 0.0; }));
    EXPECT_EQ(fed.load(), 100000u);
}

TEST(FileDecoder, StopAbandonsAFileThatWouldWaitForever)
{
    dvd::FileDecoder decoder([](const int16_t *, size_t) -> size_t { return 0; }, [] { return false; });
    decoder.start(std::vector<int16_t>(1000, 0));
    auto began = std::chrono::steady_clock::now();
    decoder.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - began, 500ms);
    EXPECT_EQ(decoder.progressTenths(), 0.0);
}

TEST(FileDecoder, FlushesTheHeldBackSignalBeforeReportingDone)
{
    std::atomic<int> flushes{0};
    dvd::FileDecoder decoder([](const int16_t *, size_t count) { return count; }, [&] { return ++flushes >= 3; });
    decoder.start(std::vector<int16_t>(10, 0));
    ASSERT_TRUE(eventually([&] { return decoder.progressTenths() == 0.0; }));
    EXPECT_EQ(flushes.load(), 3);
}
