#include "base/ThreadsAtExit.h"

#include <gtest/gtest.h>

#include <QApplication>

// The tests of a folder run inside a plain QApplication (widgets, sockets, an
// event loop) and nothing of the program above that folder. Tests close their
// windows all the time: the run ends with the last test, not the last window.
int main(int argc, char **argv)
{
    rv::letQtThreadsEndBeforeTheLeakCheck();
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
