// The engine's sound inputs behind its C interface: lists the devices, starts
// and stops capture from the r-th device that can record, keeps a software
// gain per device. Safe to call from any thread. Only a listing waits on the
// sound systems; a stop waits at most for SoundCapture's bound.
//
// A capture can be stuck inside the sound library for good (a read that
// waits on a lock of the library's own thread) while its sound server
// answers everyone else. One that stalls for kStuckAfter is left behind
// once its server answers when asked, and said to be stuck until the next
// start, so that the caller starts a fresh one; one whose server does not
// answer either (a server stopped with SIGSTOP) is waited for, as it
// captures again by itself. The server is asked on a thread of its own, once
// each kStuckAfter while the capture stalls, within a few seconds.
#pragma once

#include "AudioInputStream.h"
#include "AudioTypes.h"
#include "SoundCapture.h"
#include "SoundDeviceList.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace audio {

class SoundInputs {
public:
    // How long a capture stalls before its sound server is asked.
    static constexpr std::chrono::milliseconds kStuckAfter{10000};

    SoundInputs(std::unique_ptr<SoundSystem> system, SampleSink sink, LogSink log,
                std::chrono::milliseconds stuckAfter = kStuckAfter);
    ~SoundInputs();

    // Lists the devices afresh and returns their number. The sound system may
    // take long to answer, or never answer: no other call waits for it
    // meanwhile. A call while another lists waits for that listing and
    // answers its number, so the system is asked once. Capture that was
    // running goes on from the device of the same name, when it is still
    // there; one that was lost is left for the caller to start again.
    int64_t buildList();
    bool fillInfo(int64_t index, void *info, void *name) const;

    // Captures from the row-th recording device of the last list; never
    // lists. False when there is no such device, or while a listing is
    // under way (its rows may differ).
    bool start(int64_t row);
    // True when the capture's thread has ended; false when the sound system
    // held it and it was left behind.
    bool stop();

    // Software gain 0..1 of the row-th recording device; false for other rows.
    bool setGain(int64_t row, double gain);

    // The capture of the device started last; Idle while none is, Opening
    // while a listing under way is to take up the one that was running,
    // Stuck once it was left behind as stuck. Asks the server of a stalled
    // capture when that is due, without waiting for the answer.
    SoundCapture::State state();
    bool capturing() const { return capture_.running(); }
    int64_t overruns() const { return capture_.overruns(); }

    // Questions to the sound servers under way in the process (each ends
    // within a few seconds).
    static int64_t questionsUnderWay();

private:
    struct ServerQuestion;

    void takeList(std::vector<SoundDevice> devices);
    bool foundStuck();
    void askTheServer();
    void forgetTheCapture();
    bool startLocked(size_t row);
    float gainOf(const std::string &name) const;
    void log(const std::string &line) const;

    const std::shared_ptr<SoundSystem> system_;
    const LogSink log_;
    mutable std::mutex mutex_;
    std::condition_variable listed_;
    bool listing_ = false;
    uint64_t listings_ = 0; // listings finished
    SoundDeviceList list_;
    std::map<std::string, float> gains_;
    std::optional<SoundDevice> capturing_; // started last, unless stopped or listed since
    bool stuck_ = false;
    const std::chrono::milliseconds stuckAfter_;
    std::shared_ptr<ServerQuestion> question_; // about the capture started last
    std::chrono::steady_clock::time_point nextQuestion_{};
    std::string resumeName_; // captured from before the listing under way, unless stopped since
    SoundCapture capture_;
};

} // namespace audio
