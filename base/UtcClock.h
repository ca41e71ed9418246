#pragma once

#include <QDateTime>

#include <functional>

namespace rv {

// The current moment in UTC. Code that names, compares or shows UTC times
// takes one of these instead of asking the system, so tests can give a fixed time.
using UtcClock = std::function<QDateTime()>;

// The system's UTC clock.
UtcClock systemUtcClock();

} // namespace rv
