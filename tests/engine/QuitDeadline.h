// Runs QuitFaxStuff on a thread of its own and expects it back within a
// limit. An engine that hangs ends the test process (as a failure) rather than
// holding up the whole test run.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "Eventually.h"
#include "divedovodorodo.h"

inline void expectQuitWithin(std::chrono::milliseconds limit)
{
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread([done] {
        QuitFaxStuff();
        *done = true;
    }).detach();
    if (!eventually([&] { return done->load(); }, limit)) {
        ADD_FAILURE() << "QuitFaxStuff did not return within " << limit.count() << " ms";
        std::fflush(stdout);
        std::_Exit(1);
    }
}
