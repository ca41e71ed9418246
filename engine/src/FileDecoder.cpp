/*
 * Runs a worker thread that takes the sample blocks queued by append() and passes them to the feed
 * callback in pieces of at most kPiece, then calls flush until it reports done. start() must come
 * first: it joins any earlier thread, empties the queue and sets the file's total. The thread ends
 * once that many samples have been taken or stop() is called, and it then clears active, so later
 * appends are refused.
 */
#include "FileDecoder.h"

#include <algorithm>
#include <chrono>
#include <new>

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

void FileDecoder::start(size_t total)
{
    // Joining the old thread first keeps it from taking blocks that belong to the new file.
    stop();
    {
        std::lock_guard lock(blocksMutex_);
        blocks_.clear();
        waiting_ = 0;
        received_ = 0;
    }
    total_.store(total, std::memory_order_release);
    consumed_.store(0, std::memory_order_release);
    stopRequested_.store(false, std::memory_order_release);
    active_.store(true, std::memory_order_release);
    thread_ = std::thread(&FileDecoder::run, this);
}

FileDecoder::Taken FileDecoder::append(const int16_t *samples, size_t count)
{
    std::lock_guard lock(blocksMutex_);
    // For example, with a total of 100 and 90 samples received, a block of 20 more is refused
    // rather than cut.
    if (!active() || stopRequested_.load(std::memory_order_acquire) || count > total_.load() - received_)
        return Taken::Refused;
    // An empty queue takes any block, so one larger than the limit still gets through.
    if (waiting_ > 0 && waiting_ + count > kMaxWaitingSamples)
        return Taken::Full;
    try {
        blocks_.emplace_back(samples, samples + count);
    } catch (const std::bad_alloc &) {
        return Taken::Refused;
    }
    waiting_ += count;
    received_ += count;
    return Taken::Yes;
}

void FileDecoder::stop()
{
    stopRequested_.store(true, std::memory_order_release);
    if (thread_.joinable())
        thread_.join();
    active_.store(false, std::memory_order_release);
    std::lock_guard lock(blocksMutex_);
    // Swapping with an empty deque frees its storage, which clear() alone need not do.
    std::deque<Samples>().swap(blocks_); // the copies are not needed any more
    waiting_ = 0;
}

double FileDecoder::progressTenths() const
{
    if (!active())
        return 0.0;
    size_t total = std::max<size_t>(total_.load(std::memory_order_acquire), 1);
    double tenths =
        1000.0 * static_cast<double>(consumed_.load(std::memory_order_acquire)) / static_cast<double>(total);
    // The floor of 1 keeps an active decode visible: 500 of 1,000,000 samples gives 0.5, which is
    // shown as 1.
    return std::clamp(tenths, 1.0, 1000.0);
}

void FileDecoder::waitBriefly()
{
    std::this_thread::sleep_for(kWaitStep);
}

FileDecoder::Samples FileDecoder::takeBlock()
{
    std::lock_guard lock(blocksMutex_);
    if (blocks_.empty())
        return {};
    Samples block = std::move(blocks_.front());
    blocks_.pop_front();
    waiting_ -= block.size();
    return block;
}

void FileDecoder::run()
{
    size_t position = 0;
    const size_t total = total_.load(std::memory_order_acquire);
    while (position < total && !stopRequested_.load(std::memory_order_acquire)) {
        const Samples block = takeBlock();
        // With no block, the inner loop does nothing and the outer loop tries again.
        if (block.empty())
            waitBriefly(); // the next block is on its way
        for (size_t at = 0; at < block.size() && !stopRequested_.load(std::memory_order_acquire);) {
            size_t taken = feed_(block.data() + at, std::min(kPiece, block.size() - at));
            at += taken;
            position += taken;
            consumed_.store(position, std::memory_order_release);
            if (taken == 0)
                waitBriefly();
        }
    }
    while (!stopRequested_.load(std::memory_order_acquire) && !flush_())
        waitBriefly();
    active_.store(false, std::memory_order_release);
}

} // namespace dvd
