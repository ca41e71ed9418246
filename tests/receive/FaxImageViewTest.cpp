/*
 * Checks rv::FaxImageView's static geometry by painting a bitmap whose every pixel's colour
 * encodes its own coordinates, so each canvas pixel can be decoded back to the source pixel shown
 * there. paintLive paints that bitmap on a magenta-filled canvas and keeps the returned draw
 * ratio, while extent, turnedRows and liveRows are checked against the same numbers. The tests
 * cover quarter-turn rotation, the IOC 288 doubling, zoom and scroll, extreme zooms, and refresh,
 * which reports the canvas band to renew and updates the caller's owed and refreshed counters in
 * place.
 */
#include "receive/FaxImageView.h"
#include "base/settings/ReceiveSettings.h"

#include <gtest/gtest.h>

#include <QPainter>

using rv::DisplayOptions;
using rv::FaxImageView;

namespace {

// The fill colour passed to every paint; a canvas pixel equal to it counts as blank, which is
// distinct from the magenta pre-fill.
const QColor kBackground(1, 2, 3);

// Every pixel tells where it came from.
QRgb code(int x, int y)
{
    // Red and green hold x and y modulo 256, and blue packs x / 256 in its high nibble and y / 256
    // in its low one, so coordinates below 4096 round-trip; the 1810 × 4000 bitmap needs at most 7
    // and 15 there. Example: (300, 257) gives red 44, green 1, blue 17.
    return qRgb(x % 256, y % 256, ((x / 256) << 4) | (y / 256));
}

QPoint decode(QRgb pixel)
{
    // Inverse of code: red 44, green 1, blue 17 give x = 44 + 256 × 1 = 300 and y = 1 + 256 × 1 =
    // 257.
    return QPoint(qRed(pixel) + 256 * (qBlue(pixel) >> 4), qGreen(pixel) + 256 * (qBlue(pixel) & 15));
}

const QImage &codedBitmap()
{
    // Built once on first use and shared by every test, so the 1810 × 4000 = 7,240,000-pixel fill
    // runs once per process.
    static const QImage bitmap = [] {
        QImage image(1810, 4000, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            // Writing whole scan lines through a QRgb pointer relies on Format_RGB32 storing one
            // 32-bit value per pixel.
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
    // The ratio paintLive returns; the tests expect 1 at zoom 1, 2 at zoom 2 and 0 when the zoom
    // is too small to draw anything.
    double drawRatio;
    QPoint from(int x, int y) const { return decode(canvas.pixel(x, y)); }
    bool blank(int x, int y) const { return canvas.pixel(x, y) == kBackground.rgb(); }
};

Painted paintLive(int64_t lineCount, const DisplayOptions &options, QSize size = QSize(839, 475))
{
    // Magenta first, so a pixel the view leaves unpainted is neither blank nor a pixel of the
    // bitmap, since magenta decodes to x 4095.
    Painted result{QImage(size, QImage::Format_RGB32), 0.0};
    result.canvas.fill(Qt::magenta);
    QPainter painter(&result.canvas);
    result.drawRatio = FaxImageView::paintLive(painter, size, kBackground, codedBitmap(), lineCount, options);
    return result;
}

// Fills DisplayOptions in order: zoom, IOC, rotation in quarter turns, then horizontal and
// vertical scroll in source pixels.
DisplayOptions options(double zoom, int64_t ioc, int rotation, int64_t hs = 0, int64_t vs = 0)
{
    return DisplayOptions{zoom, ioc, rotation, hs, vs};
}

} // namespace

TEST(FaxImageView, UnturnedPictureIsDrawnOneToOneAtTheCorner)
{
    // At zoom 1, IOC 576 and no rotation, canvas pixel (x, y) shows source pixel (x, y), checked
    // at the four corners and an inner point.
    const Painted p = paintLive(0, options(1.0, 576, 0));
    EXPECT_DOUBLE_EQ(p.drawRatio, 1.0);
    for (QPoint at : {QPoint(0, 0), QPoint(838, 0), QPoint(0, 474), QPoint(838, 474), QPoint(300, 257)})
        EXPECT_EQ(p.from(at.x(), at.y()), at);

    // Scrolled to (1500, 3800), only 1810 − 1500 = 310 columns and 4000 − 3800 = 200 rows remain,
    // so canvas x 309 and y 199 are the last painted.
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
    // Each source row covers two canvas rows, so canvas rows 200 and 201 both show row 100.
    EXPECT_EQ(p.from(10, 200), QPoint(10, 100));
    EXPECT_EQ(p.from(10, 201), QPoint(10, 100));
    EXPECT_EQ(p.from(10, 202), QPoint(10, 101));

    // Turned a quarter, the line direction runs across, so the width doubles instead: 1000 rows
    // give 2000 columns.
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
    // At 90° canvas x is 999 minus the source row and canvas y is the source column, so (999, 474)
    // maps back to column 474, row 0; the 1100-wide canvas lets column 1000 be seen blank.
    const Painted quarter = paintLive(1000, options(1.0, 576, 1), wide);
    EXPECT_EQ(quarter.from(0, 0), QPoint(0, 999));
    EXPECT_EQ(quarter.from(999, 474), QPoint(474, 0));
    EXPECT_TRUE(quarter.blank(1000, 0)) << "only 1000 rows are turned";

    const Painted threeQuarters = paintLive(1000, options(1.0, 576, 3), wide);
    // At 270° canvas x is the source row and canvas y counts back from the last column 1809, so
    // (999, 10) shows column 1799, row 999.
    EXPECT_EQ(threeQuarters.from(0, 0), QPoint(1809, 0));
    EXPECT_EQ(threeQuarters.from(999, 10), QPoint(1799, 999));

    const Painted half = paintLive(1000, options(1.0, 576, 2));
    // The half turn maps canvas (x, y) to source (1809 − x, 999 − y): (838, 474) gives (971, 525).
    EXPECT_EQ(half.from(0, 0), QPoint(1809, 999));
    EXPECT_EQ(half.from(838, 474), QPoint(971, 525));

    const Painted allRows = paintLive(0, options(1.0, 576, 2));
    EXPECT_EQ(allRows.from(0, 0), QPoint(1809, 3999)) << "nothing counted: all 4000 rows";
}

TEST(FaxImageView, RowsPastTheBitmapStayBlankAndTheCutStopsAt10000)
{
    // A zero or negative count means the whole bitmap height; otherwise the count stands even past
    // the bitmap, capped at 10000.
    EXPECT_EQ(FaxImageView::turnedRows(0, 4000), 4000);
    EXPECT_EQ(FaxImageView::turnedRows(-5, 4000), 4000);
    EXPECT_EQ(FaxImageView::turnedRows(5000, 4000), 5000);
    EXPECT_EQ(FaxImageView::turnedRows(20000, 4000), 10000);

    // At 90° with 5000 rows the first 1000 columns are the blank rows 4000..4999.
    const Painted p = paintLive(5000, options(1.0, 576, 1, 990, 0));
    // Scrolled 990 columns, canvas column c is row 4999 − (990 + c): column 9 is row 4000, the
    // first past the bitmap, and column 10 is row 3999.
    EXPECT_TRUE(p.blank(9, 0));
    EXPECT_EQ(p.from(10, 0), QPoint(0, 3999));
}

TEST(FaxImageView, ZoomScalesFromTheScrolledCorner)
{
    const Painted p = paintLive(0, options(2.0, 576, 0, 0, 300));
    EXPECT_DOUBLE_EQ(p.drawRatio, 2.0);
    EXPECT_EQ(p.from(0, 0), QPoint(0, 300));
    // Scroll is in source pixels and zoom applies after it: canvas (41, 21) is 20.5 and 10.5
    // picture pixels in, which falls in source pixel (20, 300 + 10).
    EXPECT_EQ(p.from(41, 21), QPoint(20, 310));

    EXPECT_EQ(FaxImageView::extent(1810, 4000, options(0.8, 576, 0)).width, 1448);
    // One step in and two out reach 0.8 exactly, the zoom whose extent 1810 × 0.8 = 1448 is
    // checked just above.
    double zoom = 1.0;
    zoom *= rv::ZoomRule::kInFactor;
    zoom *= rv::ZoomRule::kOutFactor;
    zoom *= rv::ZoomRule::kOutFactor;
    EXPECT_DOUBLE_EQ(zoom, 0.8);
}

TEST(FaxImageView, ExtremeZoomNeitherOverflowsNorDrawsAnAbsurdPicture)
{
    // At zoom 1e300 one source pixel exceeds the canvas, so every canvas pixel shows the scrolled
    // corner (17, 40), and extent clamps both sides instead of overflowing.
    const Painted huge = paintLive(0, options(1e300, 288, 0, 17, 40));
    EXPECT_EQ(huge.from(0, 0), QPoint(17, 40));
    EXPECT_EQ(huge.from(838, 474), QPoint(17, 40));
    const auto e = FaxImageView::extent(1810, 4000, options(1e300, 288, 0));
    EXPECT_EQ(e.width, FaxImageView::kLargestExtent);
    EXPECT_EQ(e.height, FaxImageView::kLargestExtent);

    // At zoom 1e-300 the picture rounds to nothing: the ratio is 0 and only background is painted.
    const Painted tiny = paintLive(0, options(1e-300, 576, 1));
    EXPECT_EQ(tiny.drawRatio, 0.0);
    EXPECT_TRUE(tiny.blank(0, 0));

    // At zoom 0.1 the picture is 1810 × 0.1 = 181 by 4000 × 0.1 = 400 pixels, and each canvas
    // pixel samples somewhere in its 10 × 10 block, so only bounds are checked.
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
    // The 10 source rows fill a 20 × 10 corner of the 50 × 50 canvas, and every other pixel must
    // end as the background, not the magenta left before.
    FaxImageView::paint(painter, canvas.size(), kBackground, source, source.height(), options(1.0, 576, 0));
    EXPECT_EQ(canvas.pixel(19, 9), qRgb(255, 255, 255));
    EXPECT_EQ(canvas.pixel(20, 9), kBackground.rgb());
    EXPECT_EQ(canvas.pixel(49, 49), kBackground.rgb());
}

// Every canvas pixel shows the source pixel that the display geometry puts
// there, within the one source pixel that sampling may round to, at every
// rotation, zoom, IOC and scroll; what lies beyond the picture stays blank.
TEST(FaxImageView, EveryRotationAndZoomShowsEachSourcePixelWhereTheGeometryPutsIt)
{
    const int64_t lines = 1000;
    int checked = 0;
    for (int rotation = 0; rotation < 4; ++rotation)
        for (double zoom : {0.25, 0.8, 1.0, 4.0})
            for (int64_t ioc : {576, 288})
                for (QPoint scroll : {QPoint(0, 0), QPoint(300, 700)}) {
                    const DisplayOptions o = options(zoom, ioc, rotation, scroll.x(), scroll.y());
                    const Painted p = paintLive(lines, o);
                    // liveRows gives how many rows the picture has at this rotation; rows run
                    // across at odd quarter turns, so they become the width there.
                    const double rows = double(FaxImageView::liveRows(lines, 4000, rotation));
                    const double width = 1810.0;
                    const bool across = rotation % 2;
                    const double pictureWidth = across ? rows : width, pictureHeight = across ? width : rows;
                    const auto e = FaxImageView::extent(int64_t(pictureWidth), int64_t(pictureHeight), o);
                    // The scale comes from the integer extent rather than the zoom, so the
                    // extent's rounding is followed exactly.
                    const double sx = double(e.width) / pictureWidth, sy = double(e.height) / pictureHeight;
                    for (int cy = 0; cy < 475; cy += 7)
                        for (int cx = 0; cx < 839; cx += 7) {
                            // The picture point under the pixel's centre, then the source point.
                            const double px = (cx + 0.5) / sx + scroll.x(), py = (cy + 0.5) / sy + scroll.y();
                            // Inverse of each quarter turn in continuous coordinates, matching the
                            // maps above: at 90° picture x runs back from the newest row, so the
                            // source row is rows − px.
                            const QPointF source[4] = {
                                {px, py}, {py, rows - px}, {width - px, rows - py}, {width - py, px}};
                            const QPointF s = source[rotation];
                            // Points within one pixel of an edge are neither inside nor outside
                            // and are skipped, since sampling may round either way there.
                            const bool inside = s.x() > 1 && s.x() < width - 1 && s.y() > 1 && s.y() < rows - 1;
                            const bool outside = s.x() < -1 || s.x() > width + 1 || s.y() < -1 || s.y() > rows + 1;
                            const QString where = QString("rotation %1 zoom %2 ioc %3 scroll %4,%5 pixel %6,%7")
                                                      .arg(rotation * 90)
                                                      .arg(zoom)
                                                      .arg(ioc)
                                                      .arg(scroll.x())
                                                      .arg(scroll.y())
                                                      .arg(cx)
                                                      .arg(cy);
                            if (outside) {
                                ASSERT_TRUE(p.blank(cx, cy)) << where.toStdString();
                            } else if (inside) {
                                const QPoint shown = p.from(cx, cy);
                                // shown + 0.5 is the centre of the decoded source pixel; it must
                                // lie within one source pixel of the exact point.
                                ASSERT_LE(std::abs(shown.x() + 0.5 - s.x()), 1.0) << where.toStdString();
                                ASSERT_LE(std::abs(shown.y() + 0.5 - s.y()), 1.0) << where.toStdString();
                                ++checked;
                            }
                        }
                }
    // Guards against the skipped edges and blank areas leaving too few checked pixels for the test
    // to mean anything.
    EXPECT_GT(checked, 100000);
}

// The refresh renews what changed since the last one and nothing else: the
// rows from 100 above the first new line to 5 below the newest, where they
// fall on the canvas at the paint's own scale, or the whole canvas when every
// row moved.
TEST(FaxImageView, RefreshRenewsOnlyWhatChanged)
{
    const QSize canvas(839, 475), bitmap(1810, 4000);
    struct Case {
        const char *what;
        DisplayOptions shown;
        int64_t before, now;
        // Expected when every shown pixel moved: rows added at 90° or 180°, where the newest row
        // leads, or a count that fell, so a new picture began.
        bool whole;
        QRect band;
    };
    const Case cases[] = {
        {"first lines", options(1.0, 576, 0), 0, 50, false, QRect(0, 0, 839, 55)},
        {"newest lines, scrolled", options(1.0, 576, 0, 0, 900), 1000, 1010, false, QRect(0, 0, 839, 115)},
        {"a recording's many lines", options(0.25, 576, 0), 100, 1500, false, QRect(0, 0, 452, 377)},
        {"below the canvas", options(0.5, 576, 0), 2000, 2010, false, QRect()},
        {"IOC 288 at its own scale", options(1.0, 288, 0), 100, 150, false, QRect(0, 0, 839, 310)},
        {"270°: columns at the right", options(1.0, 576, 3), 300, 400, false, QRect(200, 0, 200, 475)},
        {"90°: every row moved", options(1.0, 576, 1), 300, 400, true, QRect()},
        {"180°: every row moved", options(1.0, 576, 2), 300, 400, true, QRect()},
        {"90° past the cut: nothing shown changed", options(1.0, 576, 1), 12000, 12500, false, QRect()},
        {"no new lines", options(1.0, 576, 0), 1000, 1000, false, QRect()},
        {"no new lines, turned", options(1.0, 576, 1), 1000, 1000, false, QRect()},
        {"a new picture", options(1.0, 576, 0), 3000, 40, true, QRect()},
        {"far zoom stays on the canvas", options(1e30, 576, 0), 0, 4000, false, QRect(0, 0, 839, 475)},
    };
    for (const Case &c : cases) {
        int64_t owed = 0;
        int64_t refreshed = c.before;
        // owed starts at 0, so any whole repaint here comes from the lines alone; refreshed holds
        // the count at the last refresh and is set to now in every case, even when nothing is
        // renewed.
        const auto request = FaxImageView::refresh(canvas, bitmap, c.now, c.shown, owed, refreshed);
        EXPECT_EQ(request.wholeCanvas, c.whole) << c.what;
        EXPECT_EQ(request.band, c.band) << c.what;
        EXPECT_EQ(refreshed, c.now) << c.what;
    }
}

TEST(FaxImageView, OwedWholeRepaintsAreMadeAtEveryRotation)
{
    for (int rotation = 0; rotation < 4; ++rotation) {
        // Each refresh pays one owed whole repaint and decrements the counter at every rotation;
        // at 0, with no new lines, the band is empty.
        int64_t owed = 2;
        int64_t refreshed = 1000;
        EXPECT_TRUE(FaxImageView::refresh({839, 475}, {1810, 4000}, 1000, options(1.0, 576, rotation), owed, refreshed)
                        .wholeCanvas);
        EXPECT_EQ(owed, 1);
        EXPECT_TRUE(FaxImageView::refresh({839, 475}, {1810, 4000}, 1000, options(1.0, 576, rotation), owed, refreshed)
                        .wholeCanvas);
        EXPECT_EQ(owed, 0);
        const auto after =
            FaxImageView::refresh({839, 475}, {1810, 4000}, 1000, options(1.0, 576, rotation), owed, refreshed);
        EXPECT_FALSE(after.wholeCanvas);
        EXPECT_TRUE(after.band.isEmpty()) << "then nothing until there is news";
    }
}
