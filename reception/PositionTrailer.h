#pragma once

#include "receivers/SatellitePosition.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace rv {

// The satellite track appended after the image data of a saved satellite
// image, so that the image viewer can place map lines on it:
//   "POSITION_HEADER" (length-prefixed), start time, n,
//   n records of 36 bytes (range, elevation, latitude, longitude, height,
//   time stamp), the trailer's own file offset, "POSITION_END"
//   (length-prefixed).
// Integers are unsigned 32-bit (64-bit values keep their low 32 bits),
// reals 64-bit doubles, all little-endian like the preferences file.
struct PositionTrailer {
    uint32_t startTime = 0;  // seconds since 1970-01-01 UTC
    uint32_t imageBytes = 0; // the trailer's own offset: the image data before it
    std::vector<SatellitePosition> positions;
};

inline constexpr qsizetype kPositionRecordBytes = 36;
inline constexpr qsizetype kPositionTrailerFixedBytes = 41;
// The most position records a track keeps and a trailer carries. The decode
// bitmap holds 4000 APT lines, 33 minutes at two lines a second; a pass lasts
// at most about 16 minutes, and the radio program reports once a second. So
// 4000 reports cover any picture twice over, while a flood of reports cannot
// grow the track or the trailer (at most 144 kB) without bound.
inline constexpr size_t kMaxPositionRecords = 4000;

// The trailer's bytes for an image file that is `fileOffset` bytes long.
QByteArray positionTrailerBytes(double startTime, const std::vector<SatellitePosition> &track, uint32_t fileOffset);

// Appends the trailer, with at most kMaxPositionRecords records, to the
// existing file `path` by writing a copy and renaming it over the file: the
// file is never changed in place, so a save that is stopped at any moment
// leaves it as it was or with the whole trailer. A file that is missing,
// cannot be read or whose copy cannot be written is left as it was; the
// result then says why.
struct TrailerAppendResult {
    bool appended = false;
    QString error;
};
TrailerAppendResult appendPositionTrailer(const QString &path, double startTime,
                                          const std::vector<SatellitePosition> &track);

// The trailer at the end of a file, or why the file ends with no whole,
// consistent one: both markers in place, the recorded offset and record count
// adding up to the file's length exactly. Only the trailer's bytes are read.
struct PositionTrailerReading {
    std::optional<PositionTrailer> trailer;
    QString problem; // when there is no trailer: why, as a clause for a message
};
PositionTrailerReading parsePositionTrailer(const QByteArray &fileBytes);
PositionTrailerReading readPositionTrailer(const QString &path);

} // namespace rv
