#include "RecordingEngine.h"

#include "app/App.h"
#include "base/ThreadsAtExit.h"

#include <gtest/gtest.h>

// The application's own tests run inside the program's application object,
// so that App() and the shared menu bar are there as in the program; its
// engine is the recording stand-in engine.
int main(int argc, char **argv)
{
    rv::letQtThreadsEndBeforeTheLeakCheck();
    rv::App application(argc, argv);
    application.engine().useLibrary(RecordingEngine::libraryPath());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
