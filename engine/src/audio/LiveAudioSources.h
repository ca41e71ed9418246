// The engine's live audio: sound devices and the UDP audio stream, one of
// them selected at a time, delivering 16-bit mono samples and their rate to
// the decoder; plus the UDP command sender that follows the stream's host.
// Safe to call from any thread.
#pragma once

#include "AudioTypes.h"
#include "SoundInputs.h"
#include "UdpAudioListener.h"
#include "UdpCommandSender.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace audio {

class LiveAudioSources {
public:
    using PcmSink = std::function<void(const int16_t *samples, size_t count, double sampleRate)>;

    LiveAudioSources(std::unique_ptr<SoundSystem> system, PcmSink sink, LogSink log);
    ~LiveAudioSources();

    SoundInputs &soundInputs() { return sound_; }

    // Source 0: the sound device; source k + 1: the UDP stream (receiver k)
    // at `sampleRate` (2000..384000 Hz). False, with nothing changed, when refused.
    bool selectSource(int64_t source, int64_t sampleRate);

    // Binds the stream listener (again, with the new flag when it is open).
    // 0, or a negative errno.
    int createListener(int64_t port, int64_t loopback);
    void closeListener();
    int64_t lostDatagrams() const { return listener_.lostDatagrams(); }

    // To the port of the stream's host (127.0.0.1 before any stream).
    long sendCommand(const void *data, int64_t length, int64_t port);

    // Stops capture and the listener; nothing reaches the sink afterwards.
    void stopAll();

private:
    void deliver(const float *samples, size_t count, double sampleRate, bool fromStream);

    PcmSink sink_;
    LogSink log_;
    std::atomic<bool> streaming_{false};
    std::mutex pcmMutex_; // the device and the stream threads may overlap for a moment
    std::vector<int16_t> pcm_;
    SoundInputs sound_;
    UdpAudioListener listener_;
    UdpCommandSender sender_;
};

} // namespace audio
