#pragma once

#include <QByteArrayView>
#include <QString>

#include <vector>

namespace rv {

// One polyline of the map lines: its points in file order, in degrees.
struct MapLineObject {
    std::vector<double> lat;
    std::vector<double> lon;

    qsizetype numCoord() const { return qsizetype(lat.size()); }
};

// The map lines the satellite image viewer draws, in the text format of
// "stateline.txt": a line "START" opens a polyline, "END" adds it to the map,
// and every line between them is a point, longitude and latitude in degrees
// separated by one blank. The file is written with carriage returns between
// lines; line feeds and CR LF pairs are taken as well.
//
// Data that breaks this structure is skipped rather than drawn: a point line
// that is not two numbers, a point off the globe (a longitude outside
// [-180, 180] or a latitude outside [-90, 90]), a point outside START .. END, an END with no
// polyline open, a polyline with no points, and one still open at a new
// START or at the end of the text.
class MapVectors {
public:
    // Larger than any map this program draws; a file above it is refused unread.
    static constexpr qint64 kMaxFileBytes = 32 * 1024 * 1024;

    static MapVectors parse(QByteArrayView text);

    // The map lines of a file; none when it is missing, unreadable or too
    // large, and then `problem` (when given) says why.
    static MapVectors load(const QString &path, QString *problem = nullptr);

    const std::vector<MapLineObject> &lines() const { return m_lines; }

private:
    std::vector<MapLineObject> m_lines;
};

} // namespace rv
