/*
 * Routes whichever live source is selected to one sink. The sound capture and the UDP listener
 * each call deliver() from their own threads, tagged by origin, and only the selected source's
 * blocks are converted to 16-bit and passed on. selectSource() flips that choice, stopping device
 * capture before the stream is selected.
 */
#include "LiveAudioSources.h"

#include <algorithm>
#include <cmath>

namespace audio {

namespace {
constexpr int64_t kLowestStreamRate = 2000;
constexpr int64_t kHighestStreamRate = 384000;
} // namespace

// log_ is copied rather than moved because the same sink is also handed to both sources.
LiveAudioSources::LiveAudioSources(std::unique_ptr<SoundSystem> system, PcmSink sink, LogSink log)
    : sink_(std::move(sink)), log_(log),
      sound_(
          std::move(system), [this](const float *s, size_t n, double rate) { deliver(s, n, rate, false); }, log),
      listener_([this](const float *s, size_t n, double rate) { deliver(s, n, rate, true); }, log)
{
}

LiveAudioSources::~LiveAudioSources()
{
    // Both sources are ended before any member is destroyed, so no thread calls deliver() into an
    // object being torn down.
    stopAll();
}

void LiveAudioSources::deliver(const float *samples, size_t count, double sampleRate, bool fromStream)
{
    // Blocks from the source not selected are dropped, so a device block arriving just after a
    // switch to the stream never reaches the sink.
    if (fromStream != streaming_.load() || !sink_)
        return;
    std::lock_guard<std::mutex> lock(pcmMutex_);
    pcm_.resize(count);
    for (size_t i = 0; i < count; ++i)
        pcm_[i] = int16_t(std::lround(std::clamp(samples[i], -1.0f, 32767.0f / 32768.0f) * 32768.0f));
    sink_(pcm_.data(), count, sampleRate);
}

bool LiveAudioSources::selectSource(int64_t source, int64_t sampleRate)
{
    if (source < 0)
        return false;
    if (source == 0) {
        streaming_ = false;
        listener_.deselect();
        return true;
    }
    if (sampleRate < kLowestStreamRate || sampleRate > kHighestStreamRate) {
        if (log_)
            log_("Stream rate " + std::to_string(sampleRate) + " Hz refused");
        return false;
    }
    sound_.stop();
    listener_.selectStream(double(sampleRate)); // also a new rate for the same stream, at once
    streaming_ = true;
    if (log_)
        log_("Audio from UDP stream " + std::to_string(source - 1) + " at " + std::to_string(sampleRate) + " Hz");
    return true;
}

int LiveAudioSources::createListener(int64_t port, int64_t loopback)
{
    if (port < 1 || port > 65535)
        return -22; // EINVAL
    return listener_.open(uint16_t(port), loopback > 0);
}

void LiveAudioSources::closeListener()
{
    listener_.close();
}

long LiveAudioSources::sendCommand(const void *data, int64_t length, int64_t port)
{
    sender_.setHost(listener_.senderAddress());
    return sender_.send(data, length, port);
}

void LiveAudioSources::stopAll()
{
    sound_.stop();
    listener_.close();
}

} // namespace audio
