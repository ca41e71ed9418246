/*
 * Tests EngineClient, the typed wrapper over the engine. It passes QByteArray and integer
 * arguments through in order, and turns raw answers into typed values such as FaxStart. The raw
 * buffer and the bitmap may each be handed over only once. It also throws when the library or a
 * function is missing, and it has a default library path.
 */
#include "RecordingEngine.h"

#include "reception/EngineClient.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

TEST(EngineClient, ForwardsEachCallWithItsArgumentsInOrder)
{
    RecordingEngine recorder;
    rv::EngineClient &engine = recorder.client;
    char raw[4];
    engine.createFaxBackgroundThread(raw);
    engine.setFaxSettings(-12, 2, 1, 0, 1, 1.01519);
    engine.setLpm(60);
    // The QByteArray holds the text plus a trailing NUL, and its size of 7 is passed on as the
    // length.
    engine.sendUdpCommand(QByteArray("mode:3\0", 7), 58284);

    QStringList calls = recorder.calls();
    ASSERT_EQ(calls.size(), 4);
    EXPECT_TRUE(calls[0].startsWith("CreateFaxBackgroundThread(0x"));
    EXPECT_EQ(calls[1], "SetFaxSettings(-12, 2, 1, 0, 1, 1.01519)");
    EXPECT_EQ(calls[2], "SetLPM(60)");
    EXPECT_EQ(calls[3], "SendUdpCommand(mode:3, 7, 58284)");
}

TEST(EngineClient, AnswersComeFromTheLibraryTyped)
{
    RecordingEngine recorder;
    rv::EngineClient &engine = recorder.client;
    recorder.setValue("lineCount", 321);
    recorder.setValue("startTime", 1700000000);
    recorder.setText("message", "Receiving");
    recorder.setText("syslog", "tone found\n");
    EXPECT_EQ(engine.getFaxLineCount(), 321);
    const rv::EngineClient::FaxStart start = engine.getFaxStartTime();
    EXPECT_EQ(start.time, 1700000000);
    // A nonzero start time from the recorder comes back with begunBy set to "start signal".
    EXPECT_EQ(start.begunBy, "start signal");
    EXPECT_EQ(engine.getFaxStartTime().time, 0) << "a start time is reported once";
    EXPECT_EQ(engine.getFaxMessage(), "Receiving");
    EXPECT_EQ(engine.get_syslog_text(), "tone found\n");
}

TEST(EngineClient, TheRawBufferAndTheBitmapAreHandedOverOnce)
{
    RecordingEngine recorder;
    rv::EngineClient &engine = recorder.client;
    // The buffers are static so their addresses stay valid for as long as the process runs, not
    // just for this test.
    static uint8_t raw[16];
    static uint8_t bitmap[16];
    EXPECT_TRUE(engine.startDecodingOnce(raw));
    EXPECT_TRUE(engine.handBitmapOnce(bitmap, 7240, 4));
    // The second attempt of each returns false and makes no engine call. That is why the recorded
    // calls hold one of each.
    EXPECT_FALSE(engine.startDecodingOnce(raw));
    EXPECT_FALSE(engine.handBitmapOnce(bitmap, 7240, 4));
    EXPECT_EQ(recorder.calls(),
              QStringList({QString::asprintf("CreateFaxBackgroundThread(%p)", static_cast<void *>(raw)),
                           QString::asprintf("SetFaxBitmap(%p, 7240, 4)", static_cast<void *>(bitmap))}));
}

TEST(EngineClient, MissingLibraryOrFunctionFailsAtTheCall)
{
    // Constructing the client with a missing library succeeds. The error appears when a function
    // is first called.
    rv::EngineClient engine("/nonexistent/libdivedovodorodo.so");
    EXPECT_THROW(engine.doFaxStart(), rv::EngineFunctionNotFound);

    engine.useLibrary("libm.so.6"); // a real library without the engine's functions
    EXPECT_THROW(engine.doFaxStart(), rv::EngineFunctionNotFound);
}

TEST(EngineClient, DefaultLibraryIsTheEngineSonameOnTheRunPath)
{
    // The engine's SONAME, looked for along the program's run path (a test
    // program's leads nowhere: the real program's is tested by starting it).
    EXPECT_TRUE(rv::EngineClient::defaultLibraryPath().endsWith("libdivedovodorodo.so.1"));
    // A default-constructed client uses the default path.
    EXPECT_EQ(rv::EngineClient().libraryPath(), rv::EngineClient::defaultLibraryPath());
}
