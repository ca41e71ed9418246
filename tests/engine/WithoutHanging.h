// A call that must return, run on a thread of its own: one that hangs ends
// the test process (as a failure) after a generous bound rather than holding
// up the whole test run. How quickly a call returns is a figure for the
// benchmarks, not for the tests.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

#include "Eventually.h"

inline void returnsWithoutHanging(const char *what, const std::function<void()> &call)
{
    constexpr auto kHangs = std::chrono::seconds(60);
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread([done, &call] {
        call();
        *done = true;
    }).detach();
    if (!eventually([&] { return done->load(); }, kHangs)) {
        ADD_FAILURE() << what << " did not return within " << kHangs.count() << " s";
        std::fflush(stdout);
        std::_Exit(1);
    }
}
