/*
 * Tests the Engine call wrapper by checking what reaches a RecordingEngine. Each call arrives with
 * its arguments in order, and answers come back from the recorder's set values. A library that is
 * missing, or lacks the needed function, throws only when a function is called. The default
 * library path is also checked.
 */
#include "RecordingEngine.h"

#include "reception/DecodingEngine.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

using rv::Engine;

TEST(DecodingEngine, ForwardsEachCallWithItsArgumentsInOrder)
{
    RecordingEngine recorder;
    char raw[4];
    // Only the start of the pointer text is checked, because the buffer's address changes from run
    // to run.
    Engine().CreateFaxBackgroundThread(raw);
    Engine().SetFaxSettings(-12, 2, 1, 0, 1, 1.01519);
    Engine().SetLPM(60);
    // The length 7 is passed as given and shows up in the recorded call.
    Engine().SendUdpCommand("mode:3", 7, 58284);

    QStringList calls = recorder.calls();
    ASSERT_EQ(calls.size(), 4);
    EXPECT_TRUE(calls[0].startsWith("CreateFaxBackgroundThread(0x"));
    EXPECT_EQ(calls[1], "SetFaxSettings(-12, 2, 1, 0, 1, 1.01519)");
    EXPECT_EQ(calls[2], "SetLPM(60)");
    EXPECT_EQ(calls[3], "SendUdpCommand(mode:3, 7, 58284)");
}

TEST(DecodingEngine, AnswersComeFromTheLibrary)
{
    RecordingEngine recorder;
    recorder.setValue("lineCount", 321);
    recorder.setValue("startTime", 1700000000);
    recorder.setText("message", "Receiving");
    char text[1024] = {};
    EXPECT_EQ(Engine().GetFaxLineCount(), 321);
    EXPECT_EQ(Engine().GetFaxStartTime(text), 1700000000);
    // The recorder gives its start time only once, and any later query answers 0.
    EXPECT_EQ(Engine().GetFaxStartTime(text), 0) << "a start time is reported once";
    Engine().GetFaxMessage(text);
    EXPECT_STREQ(text, "Receiving");
}

TEST(DecodingEngine, MissingLibraryOrFunctionFailsAtTheCall)
{
    rv::DecodingEngine engine;
    engine.useLibrary("/nonexistent/libdivedovodorodo.so");
    // Loading a path that does not exist does not throw. The failure shows up as
    // EngineFunctionNotFound when a function is first called.
    EXPECT_THROW(engine.DoFaxStart(), rv::EngineFunctionNotFound);

    engine.useLibrary("libm.so.6"); // a real library without the engine's functions
    EXPECT_THROW(engine.DoFaxStart(), rv::EngineFunctionNotFound);
}

TEST(DecodingEngine, DefaultLibraryLiesInLibBesideBin)
{
    // The path is relative to the program's own folder: one level up, then into lib.
    EXPECT_TRUE(rv::DecodingEngine::defaultLibraryPath().endsWith("/../lib/libdivedovodorodo.so"));
}
