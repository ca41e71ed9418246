#pragma once

#include "RecordingEngine.h"

#include "base/Settings.h"
#include "logbook/LogbookStore.h"

#include <QTemporaryDir>

namespace rv {
struct ReceiveWindowServices;
}

// What a window under test needs of the program, fresh for each test: the
// settings a first start gives, an engine client of the recording stand-in
// engine and a logbook store in a temporary data folder (not opened until a
// test opens it).
struct TestServices {
    rv::Settings settings;
    rv::EngineClient engine{RecordingEngine::libraryPath()};
    QTemporaryDir dataFolder;
    rv::LogbookStore logbook{dataFolder.path()};

    // The receive window's services, for the tests of receive/ (which include receive/ReceiveWindow.h).
    template <typename Services = rv::ReceiveWindowServices> Services receiveWindow()
    {
        return Services{settings, engine, logbook};
    }
};
