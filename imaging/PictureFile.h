#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace rv {

// A JPEG or PNG picture read for the image tools, with what is wrong with
// its file, in words that name the file: why there is no picture (not a
// picture of that kind, damaged or cut off, too large to open: W × H), or,
// with the picture, that its data ends early (a JPEG cut off at N of its
// rows, whose missing rows the decoder fills with grey).
struct PictureReading {
    QImage picture; // null when the file gave none
    QString problem;
};

// `bytes` holds the file's picture data (`format` "jpeg" or "png"); `fileName`
// is how the messages name the file.
PictureReading readPicture(const QByteArray &bytes, const QByteArray &format, const QString &fileName);

// Larger than any picture file the image tools open.
inline constexpr qint64 kMaxPictureFileBytes = 256 * 1024 * 1024;

// Reads the picture file at `path` whole (at most kMaxPictureFileBytes).
PictureReading readPictureFile(const QString &path, const QByteArray &format);

} // namespace rv
