// The engine's sound inputs behind its C interface: lists the devices, starts
// and stops capture from the r-th device that can record, keeps a software
// gain per device. Safe to call from any thread. Only a listing waits on the
// sound systems: a stop, a gain or a question about the state meanwhile
// answers at once, and a start meanwhile is taken up when the list is made.
#pragma once

#include "AudioInputStream.h"
#include "AudioTypes.h"
#include "SoundCapture.h"
#include "SoundDeviceList.h"

#include <atomic>
#include <map>
#include <mutex>

namespace audio {

class SoundInputs {
public:
    SoundInputs(std::unique_ptr<SoundSystem> system, SampleSink sink, LogSink log);
    ~SoundInputs();

    // Lists the devices afresh and returns their number. Capture that was
    // running (or asked for while listing) goes on from the device of the
    // same name, when it is still there.
    int64_t buildList();
    bool fillInfo(int64_t index, void *info, void *name) const;

    // Captures from the row-th recording device (listing first when nothing
    // was listed yet). False when there is no such device.
    bool start(int64_t row);
    // True when the capture's thread has ended; false when the sound system
    // held it and it was left behind.
    bool stop();

    // Software gain 0..1 of the row-th recording device; false for other rows.
    bool setGain(int64_t row, double gain);

    // Idle while no device is asked for; Lost too when the device asked for
    // is gone from the list.
    SoundCapture::State state() const;
    bool capturing() const { return capture_.running(); }
    // A listing is under way (the sound systems may hold it for long).
    bool listing() const;
    int64_t overruns() const { return capture_.overruns(); }

private:
    void listLocked(); // listingMutex_ is held
    void startLocked(const SoundDevice &device);
    float gainOf(const std::string &name) const;
    void log(const std::string &line) const;

    const std::shared_ptr<SoundSystem> system_;
    const LogSink log_;
    std::mutex listingMutex_; // one listing at a time
    mutable std::mutex mutex_;
    std::atomic<bool> listed_{false};
    bool listing_ = false;
    SoundDeviceList list_;
    std::map<std::string, float> gains_;
    std::string wanted_; // the device asked for, while one is
    SoundCapture capture_;
};

} // namespace audio
