#include "FileDecoder.h"

#include <algorithm>
#include <chrono>

namespace dvd {

namespace {
constexpr size_t kPiece = 16384; // samples per decoder call
constexpr auto kWaitStep = std::chrono::milliseconds(2);
} // namespace

FileDecoder::FileDecoder(Feed feed, Flush flush) : feed_(std::move(feed)), flush_(std::move(flush)) { }

FileDecoder::~FileDecoder()
{
    stop();
}

void FileDecoder::start(std::vector<int16_t> samples)
{
    stop();
    samples_ = std::move(samples);
    total_.store(samples_.size(), std::memory_order_release);
    consumed_.store(0, std::memory_order_release);
    stopRequested_.store(false, std::memory_order_release);
    active_.store(true, std::memory_order_release);
    thread_ = std::thread(&FileDecoder::run, this);
}

void FileDecoder::stop()
{
    stopRequested_.store(true, std::memory_order_release);
    if (thread_.joinable())
        thread_.join();
    active_.store(false, std::memory_order_release);
}

double FileDecoder::progressTenths() const
{
    if (!active())
        return 0.0;
    size_t total = std::max<size_t>(total_.load(std::memory_order_acquire), 1);
    double tenths =
        1000.0 * static_cast<double>(consumed_.load(std::memory_order_acquire)) / static_cast<double>(total);
    return std::clamp(tenths, 1.0, 1000.0);
}

void FileDecoder::waitBriefly()
{
    std::this_thread::sleep_for(kWaitStep);
}

void FileDecoder::run()
{
    size_t position = 0;
    while (position < samples_.size() && !stopRequested_.load(std::memory_order_acquire)) {
        size_t taken = feed_(samples_.data() + position, std::min(kPiece, samples_.size() - position));
        position += taken;
        consumed_.store(position, std::memory_order_release);
        if (taken == 0)
            waitBriefly();
    }
    while (!stopRequested_.load(std::memory_order_acquire) && !flush_())
        waitBriefly();
    std::vector<int16_t>().swap(samples_); // the copy is not needed any more
    active_.store(false, std::memory_order_release);
}

} // namespace dvd
