// Capture from one sound input in a thread of its own: opens the device there
// (so the caller never waits on the sound system), reads blocks, keeps the
// first channel, applies the software gain and hands mono samples at the
// device's rate to the sink. Overruns are counted and logged; a device that
// disappears ends the capture with a log line.
#pragma once

#include "AudioInputStream.h"
#include "AudioTypes.h"

#include <atomic>
#include <functional>
#include <thread>

namespace audio {

class SoundCapture {
public:
    using Opener = std::function<std::unique_ptr<AudioInputStream>(std::string &error)>;

    SoundCapture(SampleSink sink, LogSink log);
    ~SoundCapture();
    SoundCapture(const SoundCapture &) = delete;
    SoundCapture &operator=(const SoundCapture &) = delete;

    void start(Opener open, const std::string &deviceName);
    void stop(); // idempotent; waits for at most one block

    bool running() const { return running_.load(); }
    void setGain(float gain) { gain_ = gain; }
    int64_t overruns() const { return overruns_.load(); }

private:
    void captureLoop(Opener open, std::string deviceName);
    void log(const std::string &line) const;

    SampleSink sink_;
    LogSink log_;
    std::thread thread_;
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> running_{false};
    std::atomic<float> gain_{1.0f};
    std::atomic<int64_t> overruns_{0};
};

} // namespace audio
