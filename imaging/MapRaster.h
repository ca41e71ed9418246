#pragma once

#include "imaging/MapVectors.h"
#include "receivers/SatellitePosition.h"

#include <QImage>
#include <QPointF>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace rv {

// The map lines drawn into a byte grid of the whole globe, `cellsPerDegree`
// cells a degree each way: column x covers the longitudes from
// -180 + x / cellsPerDegree on, row y the latitudes from -90 + y / cellsPerDegree
// on, so row 0 is the southern edge. A cell is set where a line passes:
// every cell a point lies in, and the cells of a straight run between the
// cells of consecutive points of one polyline, with no wrap-around at the
// antimeridian; the parts of lines off the globe are clipped, and a segment
// with an end that is not a number, or is absurdly far off, is left out.
class MapRaster {
public:
    static constexpr int kCellsPerDegree = 20;

    explicit MapRaster(const std::vector<MapLineObject> &lines, int cellsPerDegree = kCellsPerDegree);

    int cellsPerDegree() const { return m_cellsPerDegree; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    // Whether a line passes through the cell at `index` = x + y * width;
    // false outside the grid.
    bool isLineAt(qint64 index) const;

private:
    void drawLine(QPointF from, QPointF to);
    void setCell(int x, int y);

    int m_cellsPerDegree;
    int m_width;
    int m_height;
    std::vector<uint8_t> m_cells; // cell (x, y) at x + y * width
};

// The overlay's strip: 792 picture columns spanning 13.026 degrees of
// longitude either side of the sub-satellite point, painted into channel A
// from column 74 and into channel B from column 978.
inline constexpr int kOverlayStripColumns = 792;
inline constexpr int kOverlayChannelAColumn = 74;
inline constexpr int kOverlayChannelBColumn = 978;

// A latitude held within [-89.9, 89.9], the overlay's clamp.
double latitudeBoundsCheck(double latitude);

// The raster cell the overlay reads for strip column `column` (0 .. 791) of
// a picture row whose position record is at `latitude`, `longitude`; nothing
// for a position that is not a finite number.
std::optional<qint64> overlayCellIndex(const MapRaster &map, double latitude, double longitude, int column);

// Paints the map lines in opaque red into a satellite picture: picture rows
// 2i and 2i + 1 are placed by position record i. Rows beyond the picture or
// the records and columns beyond the picture are left alone.
void paintMapOverlay(QImage &picture, const MapRaster &map, const std::vector<SatellitePosition> &positions);

// The map raster of a map lines file, built on first use and then kept, so
// that however many satellite images are opened the file is read and drawn
// once. A missing or unreadable file gives an empty map (no lines painted)
// and a warning of the "rivadur.imaging" category.
class WorldMap {
public:
    explicit WorldMap(QString statelinePath);

    const MapRaster &raster();
    // Why the file gave no lines; empty when it was read (or not yet tried).
    QString problem() const { return m_problem; }

private:
    QString m_path;
    QString m_problem;
    std::optional<MapRaster> m_raster;
};

} // namespace rv
