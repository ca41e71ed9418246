// The test process's resident memory, for checks that a flood or a storm of
// calls leaves memory bounded.
#pragma once

#include <cstdint>
#include <fstream>
#include <unistd.h>

inline int64_t residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    int64_t totalPages = 0, residentPages = 0;
    statm >> totalPages >> residentPages;
    return residentPages * static_cast<int64_t>(sysconf(_SC_PAGESIZE));
}
