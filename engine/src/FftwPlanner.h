// FFTW's planner is not thread-safe: every plan in the engine is made and
// destroyed under this one lock.
#pragma once

#include <mutex>

namespace dvd {

inline std::mutex &fftwPlannerMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace dvd
