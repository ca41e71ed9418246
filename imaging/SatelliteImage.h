#pragma once

#include "reception/PositionTrailer.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

namespace rv {

class WorldMap;

// A satellite APT picture: channel A in columns 0 to 904, channel B in
// columns 905 to 1809.
inline constexpr int kSatellitePictureWidth = 1810;
inline constexpr int kSatelliteChannelWidth = 905;

// Most position records the viewer shows: two picture rows each, so twice
// the rows of a whole received picture (4000 rows).
inline constexpr qsizetype kMaxShownPositions = 4000;
// Larger than any saved satellite picture with its trailer.
inline constexpr qint64 kMaxSatelliteFileBytes = 64 * 1024 * 1024;

// A saved satellite picture with its position trailer, as the viewer shows
// it: two picture rows per position record, so the pictures are
// 1810 x 2n for n records whatever the stored picture's height (rows the
// stored picture lacks are black); with no records, the stored picture.
struct SatelliteImage {
    PositionTrailer trailer;
    QSize storedSize; // the picture as stored in the file
    QImage plain;
    QImage withMap; // the same with the map lines painted red
};

// What opening a file gives the viewer: the rows for its list, the image
// when it can be shown, and otherwise the message that says why not. A file
// without a whole, consistent position trailer is refused before its
// picture is read; a picture that is not 1810 pixels wide is refused with
// the trailer's rows already listed. A trailer without positions gives the
// stored picture whole, without map lines, and a warning that says so.
struct SatelliteImageOpening {
    QStringList listRows;
    std::optional<SatelliteImage> image;
    QString error;
    // What to tell about an image that is shown: what is wrong with its
    // picture (a file cut off), that it holds no positions.
    QString warning;
};

// Reads a satellite picture (JPEG or PNG by the file name's extension) and
// its trailer, and paints the map lines from `map`, which is built on the
// first picture that needs it.
SatelliteImageOpening openSatelliteImage(const QString &path, WorldMap &map);

enum class SatelliteChannel { A, B };

// The rectangle of the picture that a viewer canvas of `canvasSize` shows 1:1
// with picture row `top` at its top edge: the channel's 905 columns.
QRect satelliteChannelArea(SatelliteChannel channel, int top, QSize canvasSize);

// The largest top row to scroll to: the picture's last row then sits at the
// canvas's bottom edge; 0 when the picture is no taller than the canvas.
int satelliteScrollMaximum(int pictureHeight, int canvasHeight);

} // namespace rv
