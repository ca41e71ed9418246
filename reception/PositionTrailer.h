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

// The trailer's bytes for an image file that is `fileOffset` bytes long.
QByteArray positionTrailerBytes(double startTime, const std::vector<SatellitePosition> &track, uint32_t fileOffset);

// Appends the trailer to the existing file `path`. A file that is missing,
// cannot be opened or cannot take the whole trailer is left as it was; the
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
