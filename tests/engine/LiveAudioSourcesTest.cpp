/*
 * Tests LiveAudioSources over a FakeSoundSystem device and a loopback UDP socket. Samples from the
 * chosen source reach the sink as 16-bit PCM with their rate, and choosing another source stops
 * the one before it. The fixture's sink records the newest sample, a running count and the rate
 * under a mutex, then wakes waitForMore.
 */
#include "audio/LiveAudioSources.h"
#include "FakeSoundSystem.h"
#include "LoopbackSocket.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace {

using namespace std::chrono_literals;

class LiveAudioSourcesTest : public testing::Test {
protected:
    LiveAudioSourcesTest()
    {
        auto fake = std::make_unique<FakeSoundSystem>();
        system_ = fake.get();
        // One fake input device, sampled at 44100 Hz.
        system_->devices = {{"Mic", 1, 0, 44100, 0}};
        sources_ = std::make_unique<audio::LiveAudioSources>(
            std::move(fake),
            [this](const int16_t *s, size_t n, double rate) {
                std::lock_guard<std::mutex> lock(mutex_);
                // Keeps only the newest sample of each block; the tests check that value and the
                // count.
                last_ = s[n - 1];
                count_ += n;
                rate_ = rate;
                cv_.notify_all();
            },
            nullptr);
    }

    // Resetting the sources here stops capture while the mutex and condition variable the sink
    // uses still exist.
    ~LiveAudioSourcesTest() override { sources_.reset(); } // capture ends before the sink goes

    // Returns as soon as the samples come; the bound only ends a test whose
    // samples never come, so it allows for a machine under heavy load.
    bool waitForMore(size_t samples, std::chrono::milliseconds timeout = 30000ms)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // The target is counted from now, so only samples arriving after the call satisfy the
        // wait.
        const size_t target = count_ + samples;
        return cv_.wait_for(lock, timeout, [&] { return count_ >= target; });
    }

    FakeSoundSystem *system_;
    std::unique_ptr<audio::LiveAudioSources> sources_;
    std::mutex mutex_;
    std::condition_variable cv_;
    size_t count_ = 0;
    int16_t last_ = 0;
    double rate_ = 0.0;
};

TEST_F(LiveAudioSourcesTest, DeviceSamplesBecomeFullScalePcm)
{
    system_->level = 1.0f; // clipped to the largest 16-bit value
    sources_->soundInputs().buildList();
    ASSERT_TRUE(sources_->soundInputs().start(0));
    ASSERT_TRUE(waitForMore(2048));
    std::lock_guard<std::mutex> lock(mutex_);
    EXPECT_EQ(last_, 32767);
    EXPECT_EQ(rate_, 44100.0);
}

TEST_F(LiveAudioSourcesTest, ChoosingTheStreamStopsTheDevice)
{
    sources_->soundInputs().buildList();
    sources_->soundInputs().start(0);
    ASSERT_TRUE(waitForMore(1024));
    // Source −1 and a rate of 1999 are refused, and a refused choice leaves the device capturing.
    EXPECT_FALSE(sources_->selectSource(1, 1999)); // refused: the device goes on
    EXPECT_FALSE(sources_->selectSource(-1, 48000));
    EXPECT_TRUE(sources_->soundInputs().capturing());
    ASSERT_TRUE(waitForMore(1024));

    EXPECT_TRUE(sources_->selectSource(1, 8000));
    EXPECT_FALSE(sources_->soundInputs().capturing());
    // Once the stream is chosen, no device samples arrive within 100 ms.
    EXPECT_FALSE(waitForMore(1, 100ms));
    EXPECT_TRUE(sources_->selectSource(0, 0));
}

TEST_F(LiveAudioSourcesTest, StreamSamplesPassOnlyWhileTheStreamIsChosen)
{
    LoopbackSocket radio;
    // A temporary socket's port serves as a free port; that socket closes straight away.
    const uint16_t port = LoopbackSocket().port();
    ASSERT_EQ(sources_->createListener(port, 1), 0);
    EXPECT_LT(sources_->createListener(0, 1), 0);
    ASSERT_TRUE(sources_->selectSource(3, 16000));
    radio.sendSamples({-32768, 1234}, port);
    ASSERT_TRUE(waitForMore(2));
    {
        std::lock_guard<std::mutex> lock(mutex_);
        EXPECT_EQ(last_, 1234);
        EXPECT_EQ(rate_, 16000.0);
    }
    ASSERT_TRUE(sources_->selectSource(0, 0));
    radio.sendSamples({5, 6}, port);
    // With source 0 chosen, stream datagrams are dropped: no samples come within 800 ms.
    EXPECT_FALSE(waitForMore(1, 800ms));
    sources_->stopAll();
    // Stopping a second time must be harmless.
    sources_->stopAll();
}

} // namespace
