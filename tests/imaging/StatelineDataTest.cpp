// The map lines file shipped in share/rivadur, checked line by line.
#include "imaging/MapVectors.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include <cmath>

using namespace rv;

namespace {
// Reads the whole file in one go. A file that cannot be opened gives an empty array, which the
// first test reports together with the path.
QByteArray shipped()
{
    QFile file(QStringLiteral(SHIPPED_STATELINE));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The defaulted == compares both doubles exactly, so a repeated point is caught only when its text
// parses to the very same values.
struct Point {
    double lon = 0;
    double lat = 0;
    bool operator==(const Point &) const = default;
};
} // namespace

TEST(StatelineData, CarriageReturnsBetweenLinesAndNoneAtTheEnd)
{
    const QByteArray text = shipped();
    ASSERT_FALSE(text.isEmpty()) << SHIPPED_STATELINE;
    EXPECT_FALSE(text.contains('\n'));
    EXPECT_TRUE(text.startsWith("START\r"));
    EXPECT_TRUE(text.endsWith("\rEND")) << "no empty line after the last END";
    EXPECT_LT(text.size(), 2 * 1024 * 1024) << "the viewer reads the whole file at once";
    for (const char c : text)
        ASSERT_TRUE(c == '\r' || (c >= ' ' && c <= '~')) << "plain ASCII only: " << int(c);
}

TEST(StatelineData, EveryPolylineIsWellFormedAndStaysOnOneSideOfTheAntimeridian)
{
    // Longitude takes one to three integer digits and latitude one or two, each with an optional
    // fraction, separated by exactly one blank. "-122.4 37.8" matches, while "-122.4  37.8" and
    // "1e3 5" do not. Because the pattern admits values like 999, the range checks below are still
    // needed.
    static const QRegularExpression pointLine(QStringLiteral("^(-?\\d{1,3}(?:\\.\\d+)?) (-?\\d{1,2}(?:\\.\\d+)?)$"));
    // Splitting "START\r1 2\rEND" gives START, "1 2" and END. A trailing carriage return would add
    // an empty last piece, and that piece would fail as a point outside a polyline.
    const QList<QByteArray> lines = shipped().split('\r');
    qsizetype polylines = 0, points = 0;
    std::vector<Point> open;
    bool inside = false;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QByteArray &line = lines[n];
        SCOPED_TRACE("line " + std::to_string(n + 1) + ": " + line.toStdString());
        if (line == "START") {
            ASSERT_FALSE(inside) << "START inside a polyline";
            inside = true;
            open.clear();
        } else if (line == "END") {
            ASSERT_TRUE(inside) << "END without START";
            ASSERT_GE(open.size(), 2u) << "a polyline has at least two points";
            inside = false;
            ++polylines;
        } else {
            ASSERT_TRUE(inside) << "a point outside a polyline";
            const QRegularExpressionMatch match = pointLine.match(QString::fromLatin1(line));
            ASSERT_TRUE(match.hasMatch()) << "a point is longitude, one blank, latitude";
            const Point point{match.captured(1).toDouble(), match.captured(2).toDouble()};
            ASSERT_LE(std::abs(point.lon), 180.0);
            ASSERT_LE(std::abs(point.lat), 90.0);
            if (!open.empty()) {
                ASSERT_FALSE(point == open.back()) << "a point repeated";
                // Neighbours such as 179.5 and -179.5 differ by 359 in longitude. Such a segment
                // would be drawn across the whole map, so it is refused.
                ASSERT_LE(std::abs(point.lon - open.back().lon), 180.0) << "a segment across the antimeridian";
            }
            open.push_back(point);
            ++points;
        }
    }
    EXPECT_FALSE(inside) << "the last polyline is closed";
    EXPECT_GT(polylines, 1000) << "coasts, borders and state lines";
    EXPECT_GT(points, 50000);
    // Parses the file a second time through the real loader and requires one loaded line per
    // START/END pair counted here.
    EXPECT_EQ(qsizetype(MapVectors::parse(shipped()).lines().size()), polylines) << "the loader reads every polyline";
}
