/*
 * Holds the engine's log as one mutex-guarded string: appendLine adds a line and trims the oldest
 * bytes beyond capacity, and take hands out a leading piece and erases it. Both cut only where a
 * UTF-8 character begins, so the kept text always starts on a whole character.
 */
#include "LogBuffer.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>

namespace dvd {

static bool isContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

LogBuffer::LogBuffer(size_t capacityBytes) : capacity_(std::max<size_t>(capacityBytes, 16)) { }

void LogBuffer::appendLine(const std::string &line)
{
    std::lock_guard lock(mutex_);
    text_ += line;
    text_ += '\n';
    if (text_.size() > capacity_)
        dropOldest(text_.size() - capacity_);
}

void LogBuffer::dropOldest(size_t bytes)
{
    size_t cut = std::min(bytes, text_.size());
    // Moving the cut forward past continuation bytes drops a little more than asked rather than
    // leave half a character at the front.
    while (cut < text_.size() && isContinuationByte(text_[cut]))
        ++cut;
    text_.erase(0, cut);
}

size_t LogBuffer::take(char *out, size_t outSize)
{
    if (!out || outSize == 0)
        return 0;
    std::lock_guard lock(mutex_);
    // One byte is kept back for the NUL; with outSize 1 nothing is copied.
    size_t count = utf8Boundary(text_, std::min(text_.size(), outSize - 1));
    std::memcpy(out, text_.data(), count);
    out[count] = '\0';
    text_.erase(0, count);
    return count;
}

size_t LogBuffer::size() const
{
    std::lock_guard lock(mutex_);
    return text_.size();
}

size_t utf8Boundary(const std::string &text, size_t pos)
{
    if (pos >= text.size())
        return text.size();
    while (pos > 0 && isContinuationByte(text[pos]))
        --pos;
    return pos;
}

LogBuffer &engineLog()
{
    static LogBuffer log;
    return log;
}

void logLine(const std::string &line)
{
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    // The stamp is UTC, hours to seconds, with its separating space.
    std::strftime(stamp, sizeof stamp, "%H:%M:%S ", &utc);
    engineLog().appendLine(stamp + line);
}

} // namespace dvd
