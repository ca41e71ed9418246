/*
 * Paints with TimeLinePainter into a white image and checks pixel colours. Logged minutes fill a
 * time-line cell's full height, and scheduled minutes fill its lower half over them. A now marker
 * is drawn over both and may spill into the side margins, but never outside its cell. The tests
 * also check minuteX's scale, the hour scale's ticks and labels, and the two-line row label.
 */
#include "schedule/views/TimeLinePainter.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace TimeLinePainter = rv::TimeLinePainter;
using rv::GraphicalRow;

namespace {

const QColor kWhite(255, 255, 255);
// A time line 1480 wide has 1 point per minute: minute m lies at x = 20 + m.
constexpr int kWidth = 1480;
constexpr int kHeight = 30;

// A 20-point left margin comes before minute 0.
int xOf(int minute)
{
    return 20 + minute;
}

class TimeLinePaintTest : public ::testing::Test {
protected:
    // Paints into a cell at (left, top) of a white image.
    template <class Paint>
    void paint(Paint paintCell, int left = 0, int top = 0, int width = kWidth, int height = kHeight)
    {
        // Ten extra pixels to the right and below let the tests see paint that leaves the cell.
        image = QImage(left + width + 10, top + height + 10, QImage::Format_RGB32);
        image.fill(kWhite);
        QPainter painter(&image);
        paintCell(painter, QRectF(left, top, width, height));
    }

    QColor at(int x, int y) const { return image.pixelColor(x, y); }

    // The colour of a time-line column at the top and at the bottom of the cell.
    std::pair<QColor, QColor> column(int x, int top = 0) const { return {at(x, top + 2), at(x, top + kHeight - 2)}; }

    QImage image;
};

TEST_F(TimeLinePaintTest, LoggedFullHeightScheduledLowerHalfMarkerOverBoth)
{
    GraphicalRow row;
    // A second setTimes adds minute 720 rather than replacing 100 to 101. Both ends count: minute
    // 101 is red and 102 is white.
    rv::GraphicalSchedule::setTimes(row.scheduled, 100, 101);
    rv::GraphicalSchedule::setTimes(row.scheduled, 720, 720);
    // logged is indexed by minute. At minute 100, logged and scheduled overlap: blue on top and
    // red below.
    row.logged[100] = 1;
    row.logged[200] = 1;
    paint([&](QPainter &p, const QRectF &cell) { TimeLinePainter::paintTimeLine(p, cell, row, 720); });

    const QColor blue = TimeLinePainter::kLoggedColour;
    const QColor red = TimeLinePainter::kScheduledColour;
    const QColor yellow = TimeLinePainter::kNowColour;
    const QColor dark = TimeLinePainter::kNowEdgeColour;
    struct Case {
        int minute;
        QColor top, bottom;
    };
    // With now at 720, minutes 719 to 721 are yellow and edged in dark at 717 and 722, with white
    // gaps at 718 and 723; the marker covers the red at 720.
    const std::vector<Case> cases = {
        {99, kWhite, kWhite},  {100, blue, red},  {101, kWhite, red},    {102, kWhite, kWhite},  {200, blue, blue},
        {716, kWhite, kWhite}, {717, dark, dark}, {718, kWhite, kWhite}, {719, yellow, yellow},  {720, yellow, yellow},
        {721, yellow, yellow}, {722, dark, dark}, {723, kWhite, kWhite}, {1439, kWhite, kWhite},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(column(xOf(c.minute)), std::make_pair(c.top, c.bottom)) << "minute " << c.minute;
    }
    // The lower half starts at the middle of the cell.
    EXPECT_EQ(at(xOf(101), kHeight / 2 - 2), kWhite);
    // kHeight / 2 is 15: row 13 stays white and row 16 is red.
    EXPECT_EQ(at(xOf(101), kHeight / 2 + 1), red);
}

TEST_F(TimeLinePaintTest, MarkerNearMidnightFallsIntoTheMarginsInsideItsCell)
{
    GraphicalRow row;
    const int left = 7, top = 40;
    // Offsetting the cell to (7, 40) shows painting is relative to the cell and held to its
    // height.
    paint([&](QPainter &p, const QRectF &cell) { TimeLinePainter::paintTimeLine(p, cell, row, 0); }, left, top);
    // xOf(-1) is 19, inside the left margin.
    EXPECT_EQ(column(left + xOf(-1), top).first, TimeLinePainter::kNowColour);
    EXPECT_EQ(column(left + xOf(0), top).first, TimeLinePainter::kNowColour);
    EXPECT_EQ(column(left + xOf(-3), top).first, TimeLinePainter::kNowEdgeColour);
    EXPECT_EQ(column(left + xOf(1439), top).first, kWhite); // no wrap to the day's end
    EXPECT_EQ(at(left + xOf(0), top - 1), kWhite);          // nothing above the cell
    EXPECT_EQ(at(left + xOf(0), top + kHeight), kWhite);    // nor below it

    paint([&](QPainter &p, const QRectF &cell) { TimeLinePainter::paintTimeLine(p, cell, row, 1439); });
    // Now at 1439 reaches x = 1461, inside the right margin: the line ends at 1460 in a cell 1480
    // wide.
    EXPECT_EQ(column(xOf(1441)).first, TimeLinePainter::kNowEdgeColour);
    EXPECT_EQ(column(xOf(1440)).first, TimeLinePainter::kNowColour);
}

TEST_F(TimeLinePaintTest, ScaleFollowsTheCellWidth)
{
    // minuteX is 20 + minute * (width - 40) / 1440: width 640 gives 20 + 720 * 600 / 1440 = 320.
    EXPECT_DOUBLE_EQ(TimeLinePainter::minuteX(640, 720), 320.0);
    EXPECT_DOUBLE_EQ(TimeLinePainter::minuteX(640, 0), 20.0);
    EXPECT_DOUBLE_EQ(TimeLinePainter::minuteX(640, 1440), 620.0);
}

TEST_F(TimeLinePaintTest, HourTicksRunDownFromUnderTheirLabels)
{
    const int height = 60;
    paint([](QPainter &p, const QRectF &cell) { TimeLinePainter::paintHourScale(p, cell); }, 0, 0, kWidth, height);
    // Reports whether any pixel in the inclusive rectangle is not white.
    const auto inked = [this](int x0, int x1, int y0, int y1) {
        for (int x = x0; x <= x1; ++x)
            for (int y = y0; y <= y1; ++y)
                if (at(x, y) != kWhite)
                    return true;
        return false;
    };
    for (int hour = 0; hour < 24; ++hour) {
        const int x = xOf(hour * 60);
        // Each hour's tick runs from mid-height to the bottom, with its label in the top 20 rows
        // within 12 points of it.
        EXPECT_EQ(at(x, height - 1), TimeLinePainter::kTextColour) << hour;
        EXPECT_EQ(at(x, height / 2), TimeLinePainter::kTextColour) << hour;
        EXPECT_TRUE(inked(x - 12, x + 12, 0, 20)) << "label of hour " << hour;
        // Nothing 20 to 40 points after a tick below row 25, so there are no minor ticks.
        EXPECT_FALSE(inked(x + 20, x + 40, 25, height - 1)) << "between ticks after hour " << hour;
    }
    // No 24 label or tick at the right end.
    EXPECT_FALSE(inked(xOf(24 * 60) - 5, kWidth + 9, 0, height + 9)); // no 24
}

TEST_F(TimeLinePaintTest, LabelShowsFrequencyAndCallSignAboveTheStation)
{
    GraphicalRow row;
    row.frequencyHz = 4226100;
    row.callsign = "CBV";
    row.station = "Valparaiso";
    paint([&](QPainter &p, const QRectF &cell) { TimeLinePainter::paintLabel(p, cell, row); }, 0, 0, 210, 30);
    int firstInked = image.width();
    bool upper = false, lower = false;
    for (int x = 0; x < 210; ++x) {
        for (int y = 0; y < 30; ++y) {
            if (at(x, y) == kWhite)
                continue;
            firstInked = std::min(firstInked, x);
            (y < 15 ? upper : lower) = true;
        }
    }
    // The text starts 10 to 12 pixels in from the cell's left edge, and both halves are inked: one
    // line above, one below.
    EXPECT_GE(firstInked, 10);
    EXPECT_LE(firstInked, 12);
    EXPECT_TRUE(upper);
    EXPECT_TRUE(lower);
}

} // namespace
