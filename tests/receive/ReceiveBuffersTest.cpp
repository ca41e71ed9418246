/*
 * Checks the one set of receive blocks the process owns: their byte sizes, that every call to
 * process() returns the same object, and that the bitmap view reads the very pixels written
 * through the raw first-row pointer rather than a copy.
 */
#include "reception/ReceiveBuffers.h"

#include <gtest/gtest.h>

#include <algorithm>

using rv::ReceiveBuffers;

TEST(ReceiveBuffers, BlocksHaveTheSizesTheEngineIsPromised)
{
    ReceiveBuffers &buffers = ReceiveBuffers::process();
    EXPECT_EQ(buffers.rawLines().size_bytes(), 10'000'000u);
    EXPECT_EQ(buffers.spectrum().size_bytes(), 32'768u);
    EXPECT_EQ(buffers.spectrumAverage().size_bytes(), 32'768u);

    const QImage bitmap = buffers.bitmapView();
    EXPECT_EQ(bitmap.width(), 1810);
    EXPECT_EQ(bitmap.height(), 4000);
    // Row arithmetic on the raw pointer below steps by kBitmapRowBytes, so the image's stride must
    // equal it.
    EXPECT_EQ(bitmap.bytesPerLine(), ReceiveBuffers::kBitmapRowBytes);
    EXPECT_EQ(bitmap.depth() / 8, ReceiveBuffers::kBitmapPixelBytes);
}

TEST(ReceiveBuffers, OneSetOfBlocksForTheWholeProcess)
{
    ReceiveBuffers &first = ReceiveBuffers::process();
    EXPECT_EQ(&first, &ReceiveBuffers::process());
    EXPECT_EQ(first.rawLines().data(), ReceiveBuffers::process().rawLines().data());
    EXPECT_TRUE(std::all_of(first.spectrumAverage().begin(), first.spectrumAverage().end(),
                            [](double value) { return value == 0.0; }));
}

TEST(ReceiveBuffers, BitmapViewSharesThePixelsTheEngineWrites)
{
    ReceiveBuffers &buffers = ReceiveBuffers::process();
    const QImage view = buffers.bitmapView();
    EXPECT_EQ(view.constBits(), buffers.bitmapFirstRow());
    EXPECT_EQ(view.pixel(1809, 3999), 0xffffffffu) << "the bitmap starts as white paper";

    // The engine paints one grey pixel of line 12, column 7.
    auto *row = reinterpret_cast<uint32_t *>(buffers.bitmapFirstRow() + 12 * ReceiveBuffers::kBitmapRowBytes);
    row[7] = 0xff404040u;
    EXPECT_EQ(view.pixel(7, 12), 0xff404040u);
    EXPECT_EQ(buffers.bitmapView().pixel(7, 12), 0xff404040u);
    // The blocks outlive this test and are shared by every test in the process, so the pixel goes
    // back to white.
    row[7] = 0xffffffffu;
}
