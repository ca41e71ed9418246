/*
 * Tests EngineHandover's static once-only handover. The first call to startDecodingOnce and to
 * handBitmapOnce each reaches the engine and returns true. A repeat returns false and adds no
 * call, so the recorder holds exactly one CreateFaxBackgroundThread and one SetFaxBitmap.
 */
#include "RecordingEngine.h"

#include "reception/EngineHandover.h"

#include <gtest/gtest.h>

using rv::EngineHandover;

TEST(EngineHandover, EngineGetsTheRawBufferAndTheBitmapOncePerProcess)
{
    RecordingEngine recorder;
    static uint8_t raw[16];
    static uint8_t bitmap[16];
    EXPECT_TRUE(EngineHandover::startDecodingOnce(raw));
    EXPECT_TRUE(EngineHandover::handBitmapOnce(bitmap, 7240, 4));
    EXPECT_FALSE(EngineHandover::startDecodingOnce(raw));
    EXPECT_FALSE(EngineHandover::handBitmapOnce(bitmap, 7240, 4));
    EXPECT_EQ(recorder.calls(),
              QStringList({QString::asprintf("CreateFaxBackgroundThread(%p)", static_cast<void *>(raw)),
                           QString::asprintf("SetFaxBitmap(%p, 7240, 4)", static_cast<void *>(bitmap))}));
}
