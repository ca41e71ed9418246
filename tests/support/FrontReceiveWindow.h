#pragma once

#include "Controls.h"
#include "QuietDialogs.h"
#include "RecordingEngine.h"
#include "TestServices.h"

#include "receive/ReceiveWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <memory>

// The receive window opened against the recording engine (Auto off, a save
// folder set) and brought to the front with no text field holding the focus,
// so that menu commands and shortcuts reach it.
class FrontReceiveWindowTest : public ::testing::Test {
protected:
    FrontReceiveWindowTest()
    {
        services.settings.receive.autoMode = false;
        services.settings.saving.saveDirectory = QStringLiteral("/tmp");
        window = std::make_unique<rv::ReceiveWindow>(rv::WindowCreation{}, services.receiveWindow());
        window->openStep();
        // The sound devices are listed off the window's thread: the input is chosen once they are.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !window->soundDevices().devices.empty(); }));
        window->show();
        QApplication::setActiveWindow(window.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        control<QPushButton>(*window, "clearButton")->setFocus(); // no text field takes the editing keys
        engine.clearCalls();
    }

    QStringList settingsSent() const { return engine.callsNamed("SetFaxSettings"); }

    RecordingEngine engine;
    QuietDialogs dialogs;
    TestServices services;
    std::unique_ptr<rv::ReceiveWindow> window;
};
