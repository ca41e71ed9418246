// The engine's sound inputs behind its C interface: lists the devices, starts
// and stops capture from the r-th device that can record, keeps a software
// gain per device. Safe to call from any thread.
#pragma once

#include "AudioInputStream.h"
#include "AudioTypes.h"
#include "SoundCapture.h"
#include "SoundDeviceList.h"

#include <map>
#include <mutex>

namespace audio {

class SoundInputs {
public:
    SoundInputs(std::unique_ptr<SoundSystem> system, SampleSink sink, LogSink log);
    ~SoundInputs();

    // Lists the devices afresh and returns their number. Capture that was
    // running goes on from the device of the same name, when it is still there.
    int64_t buildList();
    bool fillInfo(int64_t index, void *info, void *name) const;

    // Captures from the row-th recording device (listing first when nothing
    // was listed yet). False when there is no such device.
    bool start(int64_t row);
    void stop();

    // Software gain 0..1 of the row-th recording device; false for other rows.
    bool setGain(int64_t row, double gain);

    bool capturing() const { return capture_.running(); }
    int64_t overruns() const { return capture_.overruns(); }

private:
    int64_t buildListLocked();
    bool startLocked(size_t row);
    float gainOf(const std::string &name) const;

    mutable std::mutex mutex_;
    std::unique_ptr<SoundSystem> system_;
    LogSink log_;
    bool listed_ = false;
    SoundDeviceList list_;
    std::map<std::string, float> gains_;
    std::string capturingName_;
    SoundCapture capture_;
};

} // namespace audio
