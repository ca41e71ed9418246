/*
 * Checks the process-wide receive buffers that the decoding engine writes into. The bitmap view
 * shares the engine's pixel block, so the engine's writes show through it, while a painted copy
 * gets pixels of its own. Clearing the spectrum average zeroes every point. The raw line buffer
 * and the bitmap are each handed to the engine at most once per process. Every test uses the same
 * instance(), so a test that changes shared state has to restore it.
 */
#include "RecordingEngine.h"

#include "reception/ReceiveBuffers.h"

#include <gtest/gtest.h>

#include <QPainter>

using rv::ReceiveBuffers;

namespace {
// Formats a pointer with %p, the same form the expected engine call strings are built with.
QString address(const void *p)
{
    return QString::asprintf("%p", p);
}
} // namespace

TEST(ReceiveBuffers, BitmapStartsAsBackgroundAndIsSeenThroughASharedReadOnlyView)
{
    ReceiveBuffers &buffers = ReceiveBuffers::instance();
    const QImage view = buffers.bitmapView();
    // 1810 by 4000 with a row stride of 1810 * 4 means four bytes per pixel and no row padding.
    // Pixel (x, y) is therefore uint32 index 1810 * y + x; for example, (3, 7) is 12673.
    ASSERT_EQ(view.size(), QSize(1810, 4000));
    EXPECT_EQ(view.bytesPerLine(), 1810 * 4);
    EXPECT_EQ(view.constBits(), buffers.bitmapFirstRow()) << "the view shares the engine's pixels";
    EXPECT_EQ(view.pixel(0, 0), ReceiveBuffers::kBackground);
    EXPECT_EQ(view.pixel(1809, 3999), ReceiveBuffers::kBackground);

    // A pixel the engine writes shows through the view at once.
    reinterpret_cast<uint32_t *>(buffers.bitmapFirstRow())[1810 * 7 + 3] = 0xFF102030u;
    EXPECT_EQ(buffers.bitmapView().pixel(3, 7), 0xFF102030u);

    // Drawing on a copy of the view never reaches the engine's block.
    QImage copy = buffers.bitmapView();
    // Painting makes the copy detach into its own pixels, so the engine's block stays at the
    // background colour.
    QPainter(&copy).fillRect(0, 0, 10, 10, Qt::black);
    EXPECT_NE(copy.constBits(), buffers.bitmapFirstRow());
    EXPECT_EQ(buffers.bitmapView().pixel(0, 0), ReceiveBuffers::kBackground);
    // Puts the pixel back, because the block is shared by every later test in the process.
    reinterpret_cast<uint32_t *>(buffers.bitmapFirstRow())[1810 * 7 + 3] = ReceiveBuffers::kBackground;
}

TEST(ReceiveBuffers, SpectrumAverageClearsToZero)
{
    ReceiveBuffers &buffers = ReceiveBuffers::instance();
    buffers.spectrumAverage()[4095] = 12.0;
    buffers.clearSpectrumAverage();
    for (int i = 0; i < ReceiveBuffers::kSpectrumPoints; ++i)
        ASSERT_EQ(buffers.spectrumAverage()[i], 0.0) << i;
}

TEST(ReceiveBuffers, EngineGetsTheRawBufferAndTheBitmapOncePerProcess)
{
    RecordingEngine recorder;
    ReceiveBuffers &buffers = ReceiveBuffers::instance();
    // The first call of each returns true and the second false; the engine log below shows each
    // hand-over only once.
    EXPECT_TRUE(buffers.startDecodingOnce());
    EXPECT_TRUE(buffers.handBitmapOnce());
    EXPECT_FALSE(buffers.startDecodingOnce());
    EXPECT_FALSE(buffers.handBitmapOnce());
    EXPECT_EQ(recorder.calls(),
              QStringList({"CreateFaxBackgroundThread(" + address(buffers.rawLines()) + ")",
                           "SetFaxBitmap(" + address(buffers.bitmapFirstRow()) + ", 7240, 4)"}));
}
