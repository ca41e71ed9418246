#include "SoundInputs.h"

#include <algorithm>
#include <cmath>

namespace audio {

SoundInputs::SoundInputs(std::unique_ptr<SoundSystem> system, SampleSink sink, LogSink log)
    : system_(std::move(system)), log_(log), capture_(std::move(sink), std::move(log))
{
}

SoundInputs::~SoundInputs()
{
    capture_.stop();
}

void SoundInputs::log(const std::string &line) const
{
    if (log_)
        log_(line);
}

int64_t SoundInputs::buildList()
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (listing_) {
        log("Sound devices asked for while being listed: the listing under way answers");
        const uint64_t finished = listings_;
        listed_.wait(lock, [&] { return listings_ != finished; });
        return int64_t(list_.size());
    }
    listing_ = true;
    resumeName_ = capture_.running() ? capturingName_ : std::string();
    capture_.stop(); // no input is open while the sound systems list their devices
    capturingName_.clear();
    lock.unlock();
    std::vector<SoundDevice> devices = system_->enumerate();
    lock.lock();
    takeList(std::move(devices));
    listing_ = false;
    ++listings_;
    listed_.notify_all();
    return int64_t(list_.size());
}

void SoundInputs::takeList(std::vector<SoundDevice> devices)
{
    const std::string resumeName = std::move(resumeName_);
    resumeName_.clear();
    list_ = SoundDeviceList(devices);
    log("Sound devices: " + std::to_string(list_.size()) + ", " + std::to_string(list_.inputCount()) + " can record");
    if (resumeName.empty())
        return;
    if (const std::optional<size_t> row = list_.inputRow(resumeName))
        startLocked(*row);
    else
        log("Sound input is gone from the list; capture stopped");
}

bool SoundInputs::fillInfo(int64_t index, void *info, void *name) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return index >= 0 && list_.fillInfo(size_t(index), info, name);
}

bool SoundInputs::start(int64_t row)
{
    std::lock_guard<std::mutex> lock(mutex_);
    capture_.stop();
    capturingName_.clear();
    if (listing_) {
        resumeName_.clear();
        log("Sound input " + std::to_string(row) + " not started: the devices are being listed");
        return false;
    }
    if (row < 0 || size_t(row) >= list_.inputCount()) {
        log("No sound input " + std::to_string(row) + " (" + std::to_string(list_.inputCount()) + " listed)");
        return false;
    }
    return startLocked(size_t(row));
}

bool SoundInputs::startLocked(size_t row)
{
    const SoundDevice device = *list_.input(row);
    capturingName_ = device.name;
    capture_.setGain(gainOf(device.name));
    capture_.start([system = system_, device](std::string &error) { return system->openInput(device, error); },
                   device.name);
    return true;
}

bool SoundInputs::stop()
{
    std::lock_guard<std::mutex> lock(mutex_);
    capturingName_.clear();
    resumeName_.clear();
    return capture_.stop();
}

SoundCapture::State SoundInputs::state() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (listing_ && !resumeName_.empty())
        return SoundCapture::State::Opening;
    if (capturingName_.empty())
        return SoundCapture::State::Idle;
    return capture_.state();
}

float SoundInputs::gainOf(const std::string &name) const
{
    const auto found = gains_.find(name);
    return found == gains_.end() ? 1.0f : found->second;
}

bool SoundInputs::setGain(int64_t row, double gain)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (row < 0 || size_t(row) >= list_.inputCount() || !std::isfinite(gain))
        return false;
    const std::string &name = list_.input(size_t(row))->name;
    const float clamped = float(std::clamp(gain, 0.0, 1.0));
    gains_[name] = clamped;
    if (name == capturingName_)
        capture_.setGain(clamped);
    return true;
}

} // namespace audio
