#include "SoundCapture.h"

#include <vector>

namespace audio {

namespace {
constexpr size_t kFramesPerBlock = 1024;

bool shouldLogOverrun(int64_t count)
{
    return count <= 3 || count % 100 == 0;
}
} // namespace

SoundCapture::SoundCapture(SampleSink sink, LogSink log) : sink_(std::move(sink)), log_(std::move(log)) { }

SoundCapture::~SoundCapture()
{
    stop();
}

void SoundCapture::log(const std::string &line) const
{
    if (log_)
        log_(line);
}

void SoundCapture::start(Opener open, const std::string &deviceName)
{
    stop();
    stopRequested_ = false;
    running_ = true;
    thread_ = std::thread(&SoundCapture::captureLoop, this, std::move(open), deviceName);
}

void SoundCapture::stop()
{
    stopRequested_ = true;
    if (thread_.joinable())
        thread_.join();
    running_ = false;
}

void SoundCapture::captureLoop(Opener open, std::string deviceName)
{
    std::string error;
    const std::unique_ptr<AudioInputStream> stream = open(error);
    if (!stream) {
        log("Sound input " + deviceName + " cannot be opened: " + error);
        running_ = false;
        return;
    }
    const int channels = stream->channels();
    const double rate = stream->sampleRate();
    log("Sound input " + deviceName + " at " + std::to_string(int(rate)) + " Hz");
    std::vector<float> interleaved(kFramesPerBlock * size_t(channels));
    std::vector<float> mono(kFramesPerBlock);
    while (!stopRequested_) {
        const AudioInputStream::Read result = stream->read(interleaved.data(), kFramesPerBlock, error);
        if (result == AudioInputStream::Read::Failed) {
            log("Sound input " + deviceName + " lost: " + error);
            break;
        }
        if (result == AudioInputStream::Read::Overrun) {
            const int64_t count = ++overruns_;
            if (shouldLogOverrun(count))
                log("Sound input overrun (" + std::to_string(count) + " so far)");
        }
        const float gain = gain_.load();
        for (size_t i = 0; i < kFramesPerBlock; ++i)
            mono[i] = interleaved[i * size_t(channels)] * gain;
        if (sink_)
            sink_(mono.data(), kFramesPerBlock, rate);
    }
    running_ = false;
}

} // namespace audio
