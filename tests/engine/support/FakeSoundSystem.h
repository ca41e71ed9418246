// A sound system for tests: devices as the test lists them, inputs that
// play a script of read results.
#pragma once

#include "audio/AudioInputStream.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// A stereo input whose channels hold `level` and -0.25; plays a script of
// read results and then reads forever.
class FakeStream : public audio::AudioInputStream {
public:
    FakeStream(std::deque<Read> script, float level) : script_(std::move(script)), level_(level) { }
    double sampleRate() const override { return 44100.0; }
    int channels() const override { return 2; }
    Read read(float *interleaved, size_t frames, std::string &error) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        for (size_t i = 0; i < frames; ++i) {
            interleaved[2 * i] = level_;
            interleaved[2 * i + 1] = -0.25f;
        }
        if (script_.empty())
            return Read::Ok;
        const Read r = script_.front();
        script_.pop_front();
        if (r == Read::Failed)
            error = "device unplugged";
        return r;
    }

private:
    std::deque<Read> script_;
    float level_;
};

class FakeSoundSystem : public audio::SoundSystem {
public:
    std::vector<audio::SoundDevice> devices;
    std::deque<audio::AudioInputStream::Read> script;
    std::atomic<int> listings{0};
    float level = 0.5f;

    // Devices opened so far (capture threads open them).
    std::vector<std::string> opened()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return opened_;
    }

    // While held, a listing waits in the sound system (as one waits on a
    // sound server that never answers) until released.
    void hold()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        held_ = true;
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        held_ = false;
        released_.notify_all();
    }

    std::vector<audio::SoundDevice> enumerate() override
    {
        ++listings;
        std::unique_lock<std::mutex> lock(mutex_);
        released_.wait(lock, [this] { return !held_; });
        return devices;
    }
    std::unique_ptr<audio::AudioInputStream> openInput(const audio::SoundDevice &device, std::string &) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        opened_.push_back(device.name);
        return std::make_unique<FakeStream>(script, level);
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool held_ = false;
    std::vector<std::string> opened_;
};
