// Decodes recorded samples on its own thread, as fast as the decoder takes
// them, through the same entry point as live audio. A file's samples come
// whole or in blocks: the blocks wait in a queue of bounded size, so a long
// recording is never held in memory whole.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "HugePageAllocator.h"

namespace dvd {

class FileDecoder {
public:
    // feed: decodes samples and returns how many it took (0 while the decoder
    // waits for the program). flush: decodes what is held back; true when done.
    using Feed = std::function<size_t(const int16_t *samples, size_t count)>;
    using Flush = std::function<bool()>;

    // At most this many samples wait beside the block being decoded, unless
    // a single block is larger.
    static constexpr size_t kMaxWaitingSamples = size_t{1} << 22;

    enum class Taken { Yes, Full, Refused };

    FileDecoder(Feed feed, Flush flush);
    ~FileDecoder();
    FileDecoder(const FileDecoder &) = delete;
    FileDecoder &operator=(const FileDecoder &) = delete;

    // Abandons any file being decoded and starts on a file of `total`
    // samples, which append() hands over.
    void start(size_t total);
    // Hands over the file's next samples (copied): Yes; Full while too many
    // wait already (nothing is taken, try again once some are decoded);
    // Refused when no file takes them (none started, stopped, decoded to its
    // end, more samples than announced, or no memory for the copy).
    Taken append(const int16_t *samples, size_t count);

    // Abandons the file; returns once its thread has ended.
    void stop();

    bool active() const { return active_.load(std::memory_order_acquire); }

    // Tenths of a percent: at least 1 while active, 0 when done or idle.
    double progressTenths() const;

private:
    using Samples = std::vector<int16_t, HugePageAllocator<int16_t>>;

    void run();
    // The next block handed over, or an empty one when none waits.
    Samples takeBlock();
    void waitBriefly();

    Feed feed_;
    Flush flush_;
    std::thread thread_;
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> active_{false};
    std::atomic<size_t> consumed_{0};
    std::atomic<size_t> total_{0};

    std::mutex blocksMutex_; // guards blocks_, waiting_ and received_
    std::deque<Samples> blocks_;
    size_t waiting_ = 0;  // samples in blocks_
    size_t received_ = 0; // samples handed over for the file so far
};

} // namespace dvd
