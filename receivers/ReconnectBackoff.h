#pragma once

#include <algorithm>
#include <chrono>

namespace rv {

// The waits between attempts to reach a peer that went away: the first wait,
// then each one twice the one before, up to the longest, until a connection
// is made again and `reset` starts over.
class ReconnectBackoff {
public:
    using Duration = std::chrono::milliseconds;

    ReconnectBackoff(Duration first, Duration longest) : m_first(first), m_longest(std::max(first, longest)) { }

    // The wait before the next attempt; the one after it is longer.
    Duration next()
    {
        const Duration wait = m_next;
        m_next = std::min(m_next * 2, m_longest);
        return wait;
    }
    void reset() { m_next = m_first; }
    // No attempt has failed since the last reset.
    bool atFirst() const { return m_next == m_first; }

private:
    Duration m_first;
    Duration m_longest;
    Duration m_next = m_first;
};

} // namespace rv
