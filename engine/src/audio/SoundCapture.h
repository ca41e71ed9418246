// Capture from one sound input in a thread of its own: opens the device there
// (so the caller never waits on the sound system), reads blocks, keeps the
// first channel, applies the software gain and hands mono samples at the
// device's rate to the sink. Overruns are counted and logged; a device that
// disappears ends the capture with a log line, and the capture says it is
// lost until the next start.
//
// The sound system may not answer at all (a sound server that is stopped but
// still holds its connection): a read or an open then blocks for as long as
// it pleases. Such a capture says it stalls, and stop() waits for it only a
// moment: the thread is left behind, ends by itself once the sound system lets
// it go, and from the moment stop() begins it calls neither the sink nor the
// log again. It owns everything it still touches.
#pragma once

#include "AudioInputStream.h"
#include "AudioTypes.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace audio {

class SoundCapture {
public:
    using Opener = std::function<std::unique_ptr<AudioInputStream>(std::string &error)>;

    enum class State {
        Idle,      // not started, or stopped
        Opening,   // the device is being opened
        Capturing, // blocks arrive
        Stalled,   // opened or opening, but the sound system has not answered for kStallTime
        Lost,      // the device could not be opened or went away; the capture has ended
        Stuck,     // (of SoundInputs) stalled long while its sound server answers; it was left behind
    };

    // How long stop() waits for the capture's thread before leaving it behind.
    static constexpr std::chrono::milliseconds kStopWait{1500};
    // How long without a block (or an answer to the opening) makes a stall.
    static constexpr std::chrono::milliseconds kStallTime{3000};

    SoundCapture(SampleSink sink, LogSink log);
    ~SoundCapture();
    SoundCapture(const SoundCapture &) = delete;
    SoundCapture &operator=(const SoundCapture &) = delete;

    void start(Opener open, const std::string &deviceName);
    // Idempotent. Waits for at most one block, or kStopWait for a capture
    // that the sound system holds, and not at all for one that has stalled
    // already; true when the thread has ended.
    bool stop();

    State state() const;
    bool running() const;
    // How long the sound system has given no block (nor finished the
    // opening); zero while nothing is started.
    std::chrono::steady_clock::duration quietFor() const;
    void setGain(float gain);
    int64_t overruns() const { return overruns_->load(); }

    // Capture threads of the process that were left behind and have not yet
    // ended.
    static int64_t threadsLeftBehind();

private:
    struct Run;
    static void captureLoop(std::shared_ptr<Run> run, Opener open);
    static void captureFrom(Run &run, AudioInputStream &stream);

    SampleSink sink_;
    LogSink log_;
    mutable std::mutex mutex_; // guards run_ and thread_
    std::shared_ptr<Run> run_;
    std::thread thread_;
    float gain_ = 1.0f;
    std::shared_ptr<std::atomic<int64_t>> overruns_ = std::make_shared<std::atomic<int64_t>>(0);
};

} // namespace audio
