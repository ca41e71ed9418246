// The quit watch of the program: once a quit signal has come, a second one
// ends the process even when nothing of the program can run its quit (the
// window's thread waits on something outside the program).
#include "app/QuitSignals.h"

#include <gtest/gtest.h>

#include <csignal>

#include <unistd.h>

namespace {

[[noreturn]] void signalTwiceAndHang(int signal)
{
    rv::QuitSignals::catchSignals();
    rv::QuitSignals::endHangingQuits();
    ::raise(signal);
    ::raise(signal);
    for (;;)
        ::pause(); // the window's thread, held
}

} // namespace

TEST(QuitSignalsDeathTest, ASecondSignalEndsAProgramThatCannotQuit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        EXPECT_EXIT(signalTwiceAndHang(signal), testing::KilledBySignal(signal), "a second signal came");
    }
}
