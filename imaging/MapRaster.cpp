#include "imaging/MapRaster.h"

#include "base/Log.h"

#include <algorithm>
#include <cmath>

namespace rv {

namespace {

constexpr double kStripHalfColumns = 395.5; // (792 - 1) / 2
constexpr double kHalfSwathDegrees = 13.026;
constexpr double kLatitudeLimit = 89.9;
constexpr double kLongitudeLimit = 179.9;
constexpr QRgb kMapRed = 0xffff0000;

QPointF rasterPoint(double lon, double lat, int cellsPerDegree)
{
    return {(lon + 180.0) * cellsPerDegree, (lat + 90.0) * cellsPerDegree};
}

struct Segment {
    QPointF from;
    QPointF to;
};

// The part of a segment inside [0, width] x [0, height], or nothing.
std::optional<Segment> clipped(Segment s, double width, double height)
{
    double t0 = 0.0, t1 = 1.0;
    const double start[2] = {s.from.x(), s.from.y()};
    const double delta[2] = {s.to.x() - s.from.x(), s.to.y() - s.from.y()};
    const double limit[2] = {width, height};
    for (int axis = 0; axis < 2; ++axis) {
        if (delta[axis] == 0.0) {
            if (start[axis] < 0.0 || start[axis] > limit[axis])
                return std::nullopt;
            continue;
        }
        const double a = -start[axis] / delta[axis];
        const double b = (limit[axis] - start[axis]) / delta[axis];
        t0 = std::max(t0, std::min(a, b));
        t1 = std::min(t1, std::max(a, b));
    }
    if (t0 > t1)
        return std::nullopt;
    const QPointF d = s.to - s.from;
    return Segment{s.from + t0 * d, s.from + t1 * d};
}

// Farther off the grid than a map line has any business being: a segment
// with an end beyond this (or not a number at all) is left out, so that
// clipping never works with infinities.
constexpr double kFarOffCells = 1e12;

bool drawable(QPointF p)
{
    return std::abs(p.x()) <= kFarOffCells && std::abs(p.y()) <= kFarOffCells;
}

// The cell a point on the grid's edge or inside it lies in; a point a
// rounding error outside is taken to the nearest cell.
QPoint cellOf(QPointF p, int width, int height)
{
    return {int(std::clamp(p.x(), 0.0, width - 1.0)), int(std::clamp(p.y(), 0.0, height - 1.0))};
}

} // namespace

MapRaster::MapRaster(const std::vector<MapLineObject> &lines, int cellsPerDegree)
    : m_cellsPerDegree(cellsPerDegree), m_width(360 * cellsPerDegree), m_height(180 * cellsPerDegree),
      m_cells(size_t(m_width) * size_t(m_height), 0)
{
    for (const MapLineObject &line : lines) {
        for (qsizetype j = 0; j < line.numCoord(); ++j) {
            const qsizetype previous = std::max<qsizetype>(j - 1, 0); // point 0 joins itself: a dot
            drawLine(rasterPoint(line.lon[previous], line.lat[previous], cellsPerDegree),
                     rasterPoint(line.lon[j], line.lat[j], cellsPerDegree));
        }
    }
}

// Sets the cells from the one `from` lies in to the one `to` lies in, one
// cell a step along the longer axis (Bresenham). Lines are drawn here
// rather than by QPainter, whose aliased lines leave out end cells by
// rules of their own: the overlay looks every cell up exactly.
void MapRaster::drawLine(QPointF from, QPointF to)
{
    if (!drawable(from) || !drawable(to))
        return;
    const std::optional<Segment> inside = clipped({from, to}, m_width, m_height);
    if (!inside)
        return;
    const QPoint a = cellOf(inside->from, m_width, m_height);
    const QPoint b = cellOf(inside->to, m_width, m_height);
    const int dx = std::abs(b.x() - a.x()), dy = -std::abs(b.y() - a.y());
    const int stepX = a.x() < b.x() ? 1 : -1, stepY = a.y() < b.y() ? 1 : -1;
    int error = dx + dy;
    for (QPoint cell = a;;) {
        setCell(cell.x(), cell.y());
        if (cell == b)
            break;
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            cell.rx() += stepX;
        }
        if (twice <= dx) {
            error += dx;
            cell.ry() += stepY;
        }
    }
}

void MapRaster::setCell(int x, int y)
{
    m_cells[size_t(x) + size_t(y) * size_t(m_width)] = 1;
}

bool MapRaster::isLineAt(qint64 index) const
{
    return index >= 0 && index < qint64(m_cells.size()) && m_cells[size_t(index)] != 0;
}

double latitudeBoundsCheck(double latitude)
{
    return std::clamp(latitude, -kLatitudeLimit, kLatitudeLimit);
}

std::optional<qint64> overlayCellIndex(const MapRaster &map, double latitude, double longitude, int column)
{
    if (!std::isfinite(latitude) || !std::isfinite(longitude))
        return std::nullopt;
    const int mult = map.cellsPerDegree();
    const auto row = qint64(mult * (90.0 + latitudeBoundsCheck(latitude)));
    const double lon = longitude + (column - kStripHalfColumns) * kHalfSwathDegrees / kStripHalfColumns;
    // The row's offset joins the column in double precision before the
    // truncation, so a longitude clamped to -179.9 reads column 2, not 1.
    return qint64(mult * (180.0 + std::clamp(lon, -kLongitudeLimit, kLongitudeLimit)) + double(row * 360 * mult));
}

void paintMapOverlay(QImage &picture, const MapRaster &map, const std::vector<SatellitePosition> &positions)
{
    picture.convertTo(QImage::Format_RGB32);
    const qint64 rows = std::min<qint64>(picture.height(), 2 * qint64(positions.size()));
    const int columns = std::min(kOverlayStripColumns, picture.width() - kOverlayChannelAColumn);
    for (int y = 0; y < rows; ++y) {
        const SatellitePosition &position = positions[y / 2];
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int m = 0; m < columns; ++m) {
            const std::optional<qint64> cell = overlayCellIndex(map, position.latitude, position.longitude, m);
            if (!cell || !map.isLineAt(*cell))
                continue;
            row[kOverlayChannelAColumn + m] = kMapRed;
            if (kOverlayChannelBColumn + m < picture.width())
                row[kOverlayChannelBColumn + m] = kMapRed;
        }
    }
}

WorldMap::WorldMap(QString statelinePath) : m_path(std::move(statelinePath)) { }

const MapRaster &WorldMap::raster()
{
    if (!m_raster) {
        m_raster.emplace(MapVectors::load(m_path, &m_problem).lines());
        if (!m_problem.isEmpty())
            qCWarning(lcImaging).noquote() << m_problem;
    }
    return *m_raster;
}

} // namespace rv
