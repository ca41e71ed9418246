// The test process's resident memory, for checks that a flood or a storm of
// calls leaves memory bounded.
#pragma once

#include <cstdint>
#include <fstream>
#include <unistd.h>

// Under the address sanitizer freed memory waits in its quarantine, so the
// resident size says little about what the code holds.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kResidentMemoryTellsUse = false;
#else
constexpr bool kResidentMemoryTellsUse = true;
#endif

inline int64_t residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    int64_t totalPages = 0, residentPages = 0;
    statm >> totalPages >> residentPages;
    return residentPages * static_cast<int64_t>(sysconf(_SC_PAGESIZE));
}
