/*
 * Checks rv::ImageCopy, which builds a standalone image of the displayed fax, turned and scaled as
 * the display would be. build takes the live bitmap, the counted lines, an optional saved image
 * that is used when given, the rotation, zoom and IOC; copySize computes the size alone and caps
 * it.
 */
#include "receive/ImageCopy.h"

#include <gtest/gtest.h>

#include <QImage>

using rv::ImageCopy;

namespace {

QImage bitmap(int width = 1810, int height = 4000)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(0, 0, qRgb(255, 0, 0)); // a mark in the top-left corner
    return image;
}

TEST(ImageCopy, SizeFollowsLinesRotationZoomAndIoc)
{
    const QImage live = bitmap();
    QImage saved(1810, 1200, QImage::Format_RGB32);
    saved.fill(Qt::black);
    struct Case {
        const char *what;
        int64_t lineCount;
        bool viewingSaved;
        int rotationRow;
        double zoom;
        int64_t ioc;
        QSize size;
    };
    // 1001 × 0.5 = 500.5 truncates to 500; a count of 0 takes all 4000 rows; IOC 288 doubles the
    // rows before turning, so at 270° the width becomes 2000.
    const std::vector<Case> cases = {
        {"live lines", 1000, false, 0, 1.0, 576, {1810, 1000}},
        {"no lines yet: the whole bitmap", 0, false, 0, 1.0, 576, {1810, 4000}},
        {"saved image turned", 1000, true, 1, 1.0, 576, {1200, 1810}},
        {"saved image upside down", 1000, true, 2, 1.0, 576, {1810, 1200}},
        {"IOC 288 doubles the lines", 1000, false, 0, 1.0, 288, {1810, 2000}},
        {"IOC 288 turned doubles the width", 1000, false, 3, 1.0, 288, {2000, 1810}},
        {"zoom", 1000, false, 0, 0.5, 576, {905, 500}},
        {"zoom is truncated", 1001, false, 0, 0.5, 576, {905, 500}},
    };
    for (const Case &c : cases) {
        const QImage copy =
            ImageCopy::build(live, c.lineCount, c.viewingSaved ? saved : QImage(), c.rotationRow, c.zoom, c.ioc);
        EXPECT_EQ(copy.size(), c.size) << c.what;
    }
}

TEST(ImageCopy, NothingWithoutABitmap)
{
    QImage saved(10, 10, QImage::Format_RGB32);
    // A null live bitmap gives a null copy even when a saved image is supplied.
    EXPECT_TRUE(ImageCopy::build(QImage(), 100, saved, 0, 1.0, 576).isNull());
}

TEST(ImageCopy, TurnsTheWayTheDisplayDoes)
{
    const QImage copy = ImageCopy::build(bitmap(20, 10), 10, QImage(), 1, 1.0, 576);
    ASSERT_EQ(copy.size(), QSize(10, 20));
    // The red top-left mark of the 20 × 10 bitmap ends at the top-right of the 10 × 20 copy.
    EXPECT_EQ(copy.pixel(9, 0), qRgb(255, 0, 0)); // a quarter turn clockwise
}

TEST(ImageCopy, LargeZoomIsCapped)
{
    for (double zoom : {40.0, 100.0, 1e5, 1e9, 1e300}) {
        // IOC 288 doubles 4000 to 8000 rows, so the expected shape is 8000 / 1810.
        const QSize size = ImageCopy::copySize({1810, 4000}, zoom, 288, 0);
        EXPECT_LE(int64_t(size.width()) * size.height(), ImageCopy::kMaxPixels) << zoom;
        EXPECT_LE(size.height(), ImageCopy::kMaxSide) << zoom;
        if (zoom < 1e6) { // zooms no screen could show may lose the shape
            EXPECT_NEAR(double(size.height()) / size.width(), 8000.0 / 1810.0, 0.01) << zoom;
        }
    }
    // Zoom 0 yields the smallest non-empty size, not an empty image.
    EXPECT_EQ(ImageCopy::copySize({1810, 4000}, 0.0, 576, 0), QSize(1, 1));
}

} // namespace
