// Decodes a block of recorded samples on its own thread, as fast as the
// decoder takes them, through the same entry point as live audio.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace dvd {

class FileDecoder {
public:
    // feed: decodes samples and returns how many it took (0 while the decoder
    // waits for the program). flush: decodes what is held back; true when done.
    using Feed = std::function<size_t(const int16_t *samples, size_t count)>;
    using Flush = std::function<bool()>;

    FileDecoder(Feed feed, Flush flush);
    ~FileDecoder();
    FileDecoder(const FileDecoder &) = delete;
    FileDecoder &operator=(const FileDecoder &) = delete;

    // Abandons any file being decoded and starts on these samples.
    void start(std::vector<int16_t> samples);

    // Abandons the file; returns once its thread has ended.
    void stop();

    bool active() const { return active_.load(std::memory_order_acquire); }

    // Tenths of a percent: at least 1 while active, 0 when done or idle.
    double progressTenths() const;

private:
    void run();
    void waitBriefly();

    Feed feed_;
    Flush flush_;
    std::vector<int16_t> samples_;
    std::thread thread_;
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> active_{false};
    std::atomic<size_t> consumed_{0};
    std::atomic<size_t> total_{0};
};

} // namespace dvd
