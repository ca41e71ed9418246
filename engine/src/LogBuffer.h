// Bounded, thread-safe UTF-8 log text: writers append lines, one reader takes
// everything gathered since its previous call.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>

namespace dvd {

class LogBuffer {
public:
    explicit LogBuffer(size_t capacityBytes = 1000000);

    // Appends one line (a line end is added). Drops the oldest text when full.
    void appendLine(const std::string &line);

    // Copies the gathered text into out (at most outSize - 1 bytes plus a NUL),
    // cut on a character boundary, and forgets what it copied. Returns the
    // number of text bytes written.
    size_t take(char *out, size_t outSize);

    size_t size() const;

private:
    void dropOldest(size_t bytes);

    mutable std::mutex mutex_;
    std::string text_;
    size_t capacity_;
};

// Backs off from pos until it sits on the first byte of a UTF-8 character.
size_t utf8Boundary(const std::string &text, size_t pos);

// The engine's log, read by get_syslog_text.
LogBuffer &engineLog();

// Appends a time-stamped line to the engine's log.
void logLine(const std::string &line);

} // namespace dvd
