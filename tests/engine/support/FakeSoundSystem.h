// A sound system for tests: devices as the test lists them, inputs that
// play a script of read results.
#pragma once

#include "audio/AudioInputStream.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

// Holds the sound system's calls while it is shut, as a sound server stopped
// with SIGSTOP holds its clients.
class Gate {
public:
    void shut() { set(false); }
    void open() { set(true); }
    // Waits while the gate is shut.
    void pass()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        ++waiting_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
        --waiting_;
    }
    int waiting()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return waiting_;
    }

private:
    void set(bool open)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = open;
        changed_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = true;
    int waiting_ = 0;
};

// A stereo input whose channels hold `level` and -0.25; plays a script of
// read results and then reads forever.
class FakeStream : public audio::AudioInputStream {
public:
    FakeStream(std::deque<Read> script, float level, std::shared_ptr<Gate> gate)
        : script_(std::move(script)), level_(level), gate_(std::move(gate))
    {
    }
    double sampleRate() const override { return 44100.0; }
    int channels() const override { return 2; }
    Read read(float *interleaved, size_t frames, std::string &error) override
    {
        gate_->pass();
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
    std::shared_ptr<Gate> gate_;
};

class FakeSoundSystem : public audio::SoundSystem {
public:
    std::vector<audio::SoundDevice> devices;
    std::deque<audio::AudioInputStream::Read> script;
    std::atomic<int> listings{0};
    float level = 0.5f;
    // Reads pass it; so does the opening while its flag is set. An input
    // keeps the gate it was opened with.
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    std::atomic<bool> gateHoldsOpening{false};
    // What the sound server says when asked whether it answers (a server
    // whose gate is shut, stopped with SIGSTOP, says nothing), and how often
    // it was asked.
    std::atomic<bool> answers{false};
    std::atomic<int> questions{0};

    // Devices opened so far (capture threads open them).
    std::vector<std::string> opened()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return opened_;
    }

    // While held, a listing waits in the sound system (as one waits on a
    // sound server that never answers) until released.
    void hold() { listingGate_.shut(); }
    void release() { listingGate_.open(); }

    std::vector<audio::SoundDevice> enumerate() override
    {
        ++listings;
        listingGate_.pass();
        return devices;
    }
    std::unique_ptr<audio::AudioInputStream> openInput(const audio::SoundDevice &device, std::string &) override
    {
        if (gateHoldsOpening)
            gate->pass();
        std::lock_guard<std::mutex> lock(mutex_);
        opened_.push_back(device.name);
        return std::make_unique<FakeStream>(script, level, gate);
    }
    bool serverAnswers(const audio::SoundDevice &) override
    {
        ++questions;
        return answers;
    }

private:
    std::mutex mutex_;
    Gate listingGate_;
    std::vector<std::string> opened_;
};
