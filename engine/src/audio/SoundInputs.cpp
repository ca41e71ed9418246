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
    std::lock_guard<std::mutex> listing(listingMutex_);
    listLocked();
    std::lock_guard<std::mutex> lock(mutex_);
    return int64_t(list_.size());
}

void SoundInputs::listLocked()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        listing_ = true;
        capture_.stop(); // no input is open while the sound systems list their devices
    }
    const std::vector<SoundDevice> devices = system_->enumerate();
    std::lock_guard<std::mutex> lock(mutex_);
    listing_ = false;
    list_ = SoundDeviceList(devices);
    listed_ = true;
    log("Sound devices: " + std::to_string(list_.size()) + ", " + std::to_string(list_.inputCount()) + " can record");
    if (wanted_.empty())
        return;
    if (const std::optional<size_t> row = list_.inputRow(wanted_))
        startLocked(*list_.input(*row));
    else
        log("Sound input " + wanted_ + " is gone from the list; capture stopped");
}

bool SoundInputs::fillInfo(int64_t index, void *info, void *name) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return index >= 0 && list_.fillInfo(size_t(index), info, name);
}

bool SoundInputs::start(int64_t row)
{
    if (!listed_) {
        std::lock_guard<std::mutex> listing(listingMutex_);
        if (!listed_)
            listLocked();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    capture_.stop();
    wanted_.clear();
    if (row < 0 || size_t(row) >= list_.inputCount()) {
        log("No sound input " + std::to_string(row) + " (" + std::to_string(list_.inputCount()) + " listed)");
        return false;
    }
    const SoundDevice &device = *list_.input(size_t(row));
    wanted_ = device.name;
    if (!listing_)
        startLocked(device);
    return true;
}

void SoundInputs::startLocked(const SoundDevice &device)
{
    capture_.setGain(gainOf(device.name));
    capture_.start([system = system_, device](std::string &error) { return system->openInput(device, error); },
                   device.name);
}

bool SoundInputs::stop()
{
    std::lock_guard<std::mutex> lock(mutex_);
    wanted_.clear();
    return capture_.stop();
}

SoundCapture::State SoundInputs::state() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (wanted_.empty())
        return SoundCapture::State::Idle;
    if (listing_)
        return SoundCapture::State::Opening;
    const SoundCapture::State state = capture_.state();
    return state == SoundCapture::State::Idle ? SoundCapture::State::Lost : state;
}

bool SoundInputs::listing() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return listing_;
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
    if (name == wanted_)
        capture_.setGain(clamped);
    return true;
}

} // namespace audio
