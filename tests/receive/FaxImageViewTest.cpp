#include "receive/FaxImageView.h"

#include <gtest/gtest.h>

#include <QPainter>

using rv::DisplayOptions;
using rv::FaxImageView;

namespace {

const QColor kBackground(1, 2, 3);

// Every pixel tells where it came from.
QRgb code(int x, int y)
{
    return qRgb(x % 256, y % 256, ((x / 256) << 4) | (y / 256));
}

QPoint decode(QRgb pixel)
{
    return QPoint(qRed(pixel) + 256 * (qBlue(pixel) >> 4), qGreen(pixel) + 256 * (qBlue(pixel) & 15));
}

const QImage &codedBitmap()
{
    static const QImage bitmap = [] {
        QImage image(1810, 4000, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                row[x] = code(x, y);
        }
        return image;
    }();
    return bitmap;
}

struct Painted {
    QImage canvas;
    double drawRatio;
    QPoint from(int x, int y) const { return decode(canvas.pixel(x, y)); }
    bool blank(int x, int y) const { return canvas.pixel(x, y) == kBackground.rgb(); }
};

Painted paintLive(int64_t lineCount, const DisplayOptions &options, QSize size = QSize(839, 475))
{
    Painted result{QImage(size, QImage::Format_RGB32), 0.0};
    result.canvas.fill(Qt::magenta);
    QPainter painter(&result.canvas);
    result.drawRatio = FaxImageView::paintLive(painter, size, kBackground, codedBitmap(), lineCount, options);
    return result;
}

DisplayOptions options(double zoom, int64_t ioc, int rotation, int64_t hs = 0, int64_t vs = 0)
{
    return DisplayOptions{zoom, ioc, rotation, hs, vs};
}

} // namespace

TEST(FaxImageView, UnturnedPictureIsDrawnOneToOneAtTheCorner)
{
    const Painted p = paintLive(0, options(1.0, 576, 0));
    EXPECT_DOUBLE_EQ(p.drawRatio, 1.0);
    for (QPoint at : {QPoint(0, 0), QPoint(838, 0), QPoint(0, 474), QPoint(838, 474), QPoint(300, 257)})
        EXPECT_EQ(p.from(at.x(), at.y()), at);

    const Painted scrolled = paintLive(0, options(1.0, 576, 0, 1500, 3800));
    EXPECT_EQ(scrolled.from(0, 0), QPoint(1500, 3800));
    EXPECT_EQ(scrolled.from(309, 199), QPoint(1809, 3999));
    EXPECT_TRUE(scrolled.blank(310, 0)) << "beyond the picture's right edge";
    EXPECT_TRUE(scrolled.blank(0, 200)) << "beyond its last row";
}

TEST(FaxImageView, Ioc288DoublesTheLineDirection)
{
    const Painted p = paintLive(0, options(1.0, 288, 0));
    EXPECT_DOUBLE_EQ(p.drawRatio, 1.0) << "the smaller of 1 and 2";
    const auto e = FaxImageView::extent(1810, 4000, options(1.0, 288, 0));
    EXPECT_EQ(e.width, 1810);
    EXPECT_EQ(e.height, 8000);
    EXPECT_EQ(p.from(10, 200), QPoint(10, 100));
    EXPECT_EQ(p.from(10, 201), QPoint(10, 100));
    EXPECT_EQ(p.from(10, 202), QPoint(10, 101));

    const auto turned = FaxImageView::extent(1000, 1810, options(1.0, 288, 1));
    EXPECT_EQ(turned.width, 2000);
    EXPECT_EQ(turned.height, 1810);
    const Painted q = paintLive(1000, options(1.0, 288, 1));
    EXPECT_EQ(q.from(0, 5), QPoint(5, 999)) << "the newest counted row is leftmost";
    EXPECT_EQ(q.from(1, 5), QPoint(5, 999));
    EXPECT_EQ(q.from(2, 5), QPoint(5, 998));
}

TEST(FaxImageView, TurnedViewsAreCutToTheCountedLines)
{
    // Quarter turns are opposite, the half turn puts the last pixel first.
    const QSize wide(1100, 475);
    const Painted quarter = paintLive(1000, options(1.0, 576, 1), wide);
    EXPECT_EQ(quarter.from(0, 0), QPoint(0, 999));
    EXPECT_EQ(quarter.from(999, 474), QPoint(474, 0));
    EXPECT_TRUE(quarter.blank(1000, 0)) << "only 1000 rows are turned";

    const Painted threeQuarters = paintLive(1000, options(1.0, 576, 3), wide);
    EXPECT_EQ(threeQuarters.from(0, 0), QPoint(1809, 0));
    EXPECT_EQ(threeQuarters.from(999, 10), QPoint(1799, 999));

    const Painted half = paintLive(1000, options(1.0, 576, 2));
    EXPECT_EQ(half.from(0, 0), QPoint(1809, 999));
    EXPECT_EQ(half.from(838, 474), QPoint(971, 525));

    const Painted allRows = paintLive(0, options(1.0, 576, 2));
    EXPECT_EQ(allRows.from(0, 0), QPoint(1809, 3999)) << "nothing counted: all 4000 rows";
}

TEST(FaxImageView, RowsPastTheBitmapStayBlankAndTheCutStopsAt10000)
{
    EXPECT_EQ(FaxImageView::turnedRows(0, 4000), 4000);
    EXPECT_EQ(FaxImageView::turnedRows(-5, 4000), 4000);
    EXPECT_EQ(FaxImageView::turnedRows(5000, 4000), 5000);
    EXPECT_EQ(FaxImageView::turnedRows(20000, 4000), 10000);

    // At 90° with 5000 rows the first 1000 columns are the blank rows 4000..4999.
    const Painted p = paintLive(5000, options(1.0, 576, 1, 990, 0));
    EXPECT_TRUE(p.blank(9, 0));
    EXPECT_EQ(p.from(10, 0), QPoint(0, 3999));
}

TEST(FaxImageView, ZoomScalesFromTheScrolledCorner)
{
    const Painted p = paintLive(0, options(2.0, 576, 0, 0, 300));
    EXPECT_DOUBLE_EQ(p.drawRatio, 2.0);
    EXPECT_EQ(p.from(0, 0), QPoint(0, 300));
    EXPECT_EQ(p.from(41, 21), QPoint(20, 310));

    EXPECT_EQ(FaxImageView::extent(1810, 4000, options(0.8, 576, 0)).width, 1448);
    double zoom = 1.0;
    zoom *= FaxImageView::kZoomInFactor;
    zoom *= FaxImageView::kZoomOutFactor;
    zoom *= FaxImageView::kZoomOutFactor;
    EXPECT_DOUBLE_EQ(zoom, 0.8);
}

TEST(FaxImageView, ExtremeZoomNeitherOverflowsNorDrawsAnAbsurdPicture)
{
    const Painted huge = paintLive(0, options(1e300, 288, 0, 17, 40));
    EXPECT_EQ(huge.from(0, 0), QPoint(17, 40));
    EXPECT_EQ(huge.from(838, 474), QPoint(17, 40));
    const auto e = FaxImageView::extent(1810, 4000, options(1e300, 288, 0));
    EXPECT_EQ(e.width, FaxImageView::kLargestExtent);
    EXPECT_EQ(e.height, FaxImageView::kLargestExtent);

    const Painted tiny = paintLive(0, options(1e-300, 576, 1));
    EXPECT_EQ(tiny.drawRatio, 0.0);
    EXPECT_TRUE(tiny.blank(0, 0));

    const Painted small = paintLive(0, options(0.1, 576, 0));
    const QPoint sampled = small.from(0, 0);
    EXPECT_TRUE(sampled.x() < 10 && sampled.y() < 10) << "one canvas pixel covers ten picture pixels";
    EXPECT_GE(small.from(180, 399).x(), 1800);
    EXPECT_GE(small.from(180, 399).y(), 3990);
    EXPECT_TRUE(small.blank(181, 0)) << "181 pixels wide";
    EXPECT_TRUE(small.blank(0, 400)) << "400 pixels high";
}

TEST(FaxImageView, PaintFillsWhatThePictureDoesNotCover)
{
    QImage source(20, 10, QImage::Format_RGB32);
    source.fill(Qt::white);
    QImage canvas(50, 50, QImage::Format_RGB32);
    canvas.fill(Qt::magenta);
    QPainter painter(&canvas);
    FaxImageView::paint(painter, canvas.size(), kBackground, source, source.height(), options(1.0, 576, 0));
    EXPECT_EQ(canvas.pixel(19, 9), qRgb(255, 255, 255));
    EXPECT_EQ(canvas.pixel(20, 9), kBackground.rgb());
    EXPECT_EQ(canvas.pixel(49, 49), kBackground.rgb());
}

// A recording decodes thousands of lines between two refreshes: the band
// reaches back to the first of them, or they would stay blank until the next
// whole repaint.
TEST(FaxImageView, RefreshRenewsEveryLineDecodedSinceTheLastOne)
{
    int64_t owed = 0;
    int64_t refreshed = 0;
    auto band = FaxImageView::refresh(0, 2000, 0, 0.5, owed, 839, refreshed);
    EXPECT_EQ(band.band, QRect(0, -50, 839, 1052));
    EXPECT_EQ(refreshed, 2000);
    band = FaxImageView::refresh(0, 2010, 0, 0.5, owed, 839, refreshed);
    EXPECT_EQ(band.band, QRect(0, 950, 839, 57));

    EXPECT_TRUE(FaxImageView::refresh(2, 3000, 0, 0.5, owed, 839, refreshed).wholeCanvas);
    EXPECT_EQ(refreshed, 3000) << "a whole repaint renews the new lines as well";
    band = FaxImageView::refresh(0, 40, 0, 1.0, owed, 839, refreshed);
    EXPECT_EQ(band.band, QRect(0, -60, 839, 105)) << "a new picture starts over";
}

TEST(FaxImageView, RefreshRenewsTheNewestBandOrTheWholeCanvas)
{
    int64_t owed = 0;
    int64_t refreshed = 50;
    auto band = FaxImageView::refresh(0, 50, 0, 1.0, owed, 839, refreshed);
    EXPECT_FALSE(band.wholeCanvas);
    EXPECT_EQ(band.band, QRect(0, -50, 839, 105));

    refreshed = 1000;
    band = FaxImageView::refresh(0, 1000, 300, 2.0, owed, 600, refreshed);
    EXPECT_EQ(band.band, QRect(0, 1200, 600, 210));

    owed = 1;
    EXPECT_TRUE(FaxImageView::refresh(1, 1000, 0, 1.0, owed, 839, refreshed).wholeCanvas);
    EXPECT_EQ(owed, 1) << "turned views do not count owed repaints off";
    EXPECT_TRUE(FaxImageView::refresh(0, 1000, 0, 1.0, owed, 839, refreshed).wholeCanvas);
    EXPECT_EQ(owed, 0);
    EXPECT_FALSE(FaxImageView::refresh(0, 1000, 0, 1.0, owed, 839, refreshed).wholeCanvas);

    const auto far = FaxImageView::refresh(0, 4000, 0, 1e30, owed, 839, refreshed);
    EXPECT_EQ(far.band.top(), 1 << 29) << "held far off the canvas, not overflowed";
    EXPECT_EQ(far.band.height(), 1 << 29);
}
