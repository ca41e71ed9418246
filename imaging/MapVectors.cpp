/*
 * Turns map-line text into polylines. parse walks the text one line at a time, splitting at each
 * CR or LF and trimming, and keeps at most one polyline open between START and END, into which
 * pointOf adds the points it accepts. load refuses the file through refusalToRead, a failed open
 * or a size above kMaxFileBytes before anything is parsed, and names the path and the reason in
 * `problem`.
 */
#include "imaging/MapVectors.h"

#include "base/RegularFile.h"

#include <QFile>

#include <cmath>
#include <optional>

namespace rv {

namespace {

struct MapPoint {
    double lon = 0.0;
    double lat = 0.0;
};

std::optional<double> finiteNumber(QByteArrayView field)
{
    bool ok = false;
    const double value = field.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// "longitude latitude": the text before the first blank and the text after
// it up to a second blank, both numbers, and a point of the globe.
std::optional<MapPoint> pointOf(QByteArrayView line)
{
    const qsizetype blank = line.indexOf(' ');
    if (blank < 0)
        return std::nullopt;
    // The latitude stops at a second blank, so a trailing field is ignored: "12.5 -3.25 x" gives
    // (12.5, -3.25). Two blanks in a row, as in "12.5  -3.25", leave an empty latitude, and the
    // point is dropped.
    QByteArrayView rest = line.sliced(blank + 1);
    if (const qsizetype second = rest.indexOf(' '); second >= 0)
        rest.truncate(second);
    const std::optional<double> lon = finiteNumber(line.first(blank));
    const std::optional<double> lat = finiteNumber(rest);
    if (!lon || !lat || std::abs(*lon) > 180.0 || std::abs(*lat) > 90.0)
        return std::nullopt;
    return MapPoint{*lon, *lat};
}

bool isLineBreak(char c)
{
    return c == '\r' || c == '\n';
}

} // namespace

MapVectors MapVectors::parse(QByteArrayView text)
{
    MapVectors map;
    std::optional<MapLineObject> open;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && !isLineBreak(text[end]))
            ++end;
        const QByteArrayView line = text.sliced(start, end - start).trimmed();
        // Only one break character is skipped, so the LF of a CR LF pair yields an empty line
        // next. That line trims to nothing and matches neither a keyword nor a point.
        start = end + 1;
        if (line == "START") {
            // emplace discards a polyline still open from an earlier START, so that one is never
            // added to the map.
            open.emplace();
        } else if (line == "END") {
            // An END without an open polyline, or after one with no points, adds nothing.
            if (open && open->numCoord() > 0)
                map.m_lines.push_back(std::move(*open));
            open.reset();
        } else if (const std::optional<MapPoint> point = pointOf(line); point && open) {
            open->lon.push_back(point->lon);
            open->lat.push_back(point->lat);
        }
    }
    return map;
}

MapVectors MapVectors::load(const QString &path, QString *problem)
{
    QFile file(path);
    QString why;
    if (const std::optional<QString> refusal = refusalToRead(path))
        why = *refusal;
    else if (!file.open(QIODevice::ReadOnly))
        why = file.errorString();
    else if (file.size() > kMaxFileBytes)
        why = QStringLiteral("the file is larger than %1 bytes").arg(kMaxFileBytes);
    if (!why.isEmpty()) {
        if (problem)
            *problem = QStringLiteral("Map lines not read from %1: %2").arg(path, why);
        // Every refusal returns an empty map, so the caller draws no lines.
        return {};
    }
    // The read is capped at kMaxFileBytes as well, so parse never sees more than that.
    return parse(file.read(kMaxFileBytes));
}

} // namespace rv
