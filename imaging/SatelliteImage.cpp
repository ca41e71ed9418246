/*
 * Opens a saved satellite picture for the viewer. The file is read within kMaxSatelliteFileBytes,
 * its position trailer is parsed and listed, and then the picture stored before the trailer is
 * decoded and checked for width. From it come a plain copy and a copy with the map lines painted
 * in red. Each failing step returns the opening with its error and with whatever list rows it
 * already holds. The WorldMap is asked for its raster only when the trailer has positions, so the
 * map file is never read for a picture without them.
 */
#include "imaging/SatelliteImage.h"

#include "base/RegularFile.h"
#include "imaging/MapRaster.h"
#include "imaging/PictureFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace rv {

namespace {

// Degrees in the position list: a fixed number of decimals (about 100 m),
// never the raw digits of a double.
QString degrees(double value)
{
    return QString::number(value, 'f', 3);
}

QStringList trailerRows(const PositionTrailer &trailer)
{
    // The list begins with three rows: a header naming the picture's byte count, the start time
    // and the number of records.
    return {QStringLiteral("POSITION_HEADER %1 POSITION_END").arg(trailer.imageBytes),
            QString::number(trailer.startTime), QString::number(trailer.positions.size())};
}

QString sizeRow(QSize size)
{
    return QStringLiteral("%1 %2").arg(size.width()).arg(size.height());
}

QString recordRow(const SatellitePosition &p)
{
    // Six fields joined by two blanks. Distance, height and timestamp are printed as plain
    // numbers; the three angles get three decimals.
    return QStringList{QString::number(p.distance), degrees(p.elevation),      degrees(p.latitude),
                       degrees(p.longitude),        QString::number(p.height), QString::number(p.timestamp)}
        .join(QLatin1String("  "));
}

QByteArray pictureFormat(const QString &path)
{
    // The suffix is lowercased, so "JPG" and "Jpeg" count as JPEG.
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg"))
        return "jpeg";
    if (extension == QLatin1String("png"))
        return "png";
    return {};
}

struct FileBytes {
    QByteArray bytes;
    QString error;
};

FileBytes readBounded(const QString &path)
{
    // The checks run in order: refusal, opening, size. Only a file that passes all three is read
    // into memory.
    if (const std::optional<QString> refusal = refusalToRead(path))
        return {{}, *refusal};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("The file cannot be read: %1").arg(file.errorString())};
    if (file.size() > kMaxSatelliteFileBytes)
        return {{}, QStringLiteral("The file is too large for a satellite image (%1 bytes).").arg(file.size())};
    return {file.readAll(), QString()};
}

struct StoredPicture {
    QImage picture;
    QString error;
    QString warning; // what is wrong with a picture read all the same
};

// The picture stored before the trailer; the trailer's bytes never reach the reader.
StoredPicture readStoredPicture(const QString &path, const QByteArray &fileBytes, uint32_t imageBytes)
{
    const QByteArray format = pictureFormat(path);
    if (format.isEmpty())
        return {{}, QStringLiteral("The file is neither a JPEG nor a PNG image."), {}};
    PictureReading reading = readPicture(fileBytes.left(imageBytes), format, path);
    if (reading.picture.isNull())
        return {{}, reading.problem, {}};
    if (reading.picture.width() != kSatellitePictureWidth)
        return {{}, QStringLiteral("The image is not the correct width"), {}};
    // A picture that was read but is cut off still comes back, with the reader's message kept as a
    // warning.
    return {reading.picture, QString(), reading.problem};
}

QString trailerProblem(const PositionTrailer &trailer)
{
    // More than 4000 records are refused, which caps the shown height at 8000 rows.
    if (qsizetype(trailer.positions.size()) > kMaxShownPositions)
        return QStringLiteral("The image holds %1 satellite positions; at most %2 can be shown.")
            .arg(trailer.positions.size())
            .arg(kMaxShownPositions);
    return {};
}

} // namespace

SatelliteImageOpening openSatelliteImage(const QString &path, WorldMap &map)
{
    SatelliteImageOpening opening;
    const FileBytes file = readBounded(path);
    if (!file.error.isEmpty()) {
        opening.error = file.error;
        return opening;
    }
    PositionTrailerReading reading = parsePositionTrailer(file.bytes);
    if (!reading.trailer) {
        opening.error = QStringLiteral("The file has no valid satellite position trailer: %1.").arg(reading.problem);
        return opening;
    }
    PositionTrailer &trailer = *reading.trailer;
    opening.listRows = trailerRows(trailer);
    // The trailer rows are already in listRows, so even when this refuses the file, the viewer
    // still lists them.
    opening.error = trailerProblem(trailer);
    if (!opening.error.isEmpty())
        return opening;
    StoredPicture stored = readStoredPicture(path, file.bytes, trailer.imageBytes);
    if (stored.picture.isNull()) {
        opening.error = stored.error;
        return opening;
    }
    opening.warning = stored.warning;

    SatelliteImage image;
    image.storedSize = stored.picture.size();
    // Without positions there is nothing to place map lines by: the stored
    // picture is shown whole, without them.
    const bool placed = !trailer.positions.empty();
    // Two rows per record: 1500 records give 3000 rows. With no records, the stored height is
    // kept.
    const int rows = placed ? int(2 * trailer.positions.size()) : stored.picture.height();
    // The copy can reach past the stored picture's last row; those rows make up the black part
    // that SatelliteImage describes.
    image.plain = stored.picture.convertToFormat(QImage::Format_RGB32).copy(0, 0, kSatellitePictureWidth, rows);
    // withMap starts as the plain picture. Painting into it leaves plain unchanged, because QImage
    // detaches a shared image before writing.
    image.withMap = image.plain;
    if (placed)
        paintMapOverlay(image.withMap, map.raster(), trailer.positions);
    else
        opening.warning += (opening.warning.isEmpty() ? QString() : QStringLiteral("\n\n")) +
            QStringLiteral("The image holds no satellite positions, so it is shown without map lines.");

    // After the trailer rows come the stored size and the shown size, then one row per record.
    opening.listRows << sizeRow(image.storedSize) << sizeRow(image.plain.size());
    for (const SatellitePosition &p : trailer.positions)
        opening.listRows << recordRow(p);
    // The trailer is moved only now, because the loop above still reads its positions.
    image.trailer = std::move(trailer);
    opening.image = std::move(image);
    return opening;
}

QRect satelliteChannelArea(SatelliteChannel channel, int top, QSize canvasSize)
{
    // Channel B starts at column 905. The width is the smaller of the canvas width and 905: for a
    // canvas 600 wide, channel B gives (905, top, 600, height).
    const int left = channel == SatelliteChannel::B ? kSatelliteChannelWidth : 0;
    return {left, top, std::min(canvasSize.width(), kSatelliteChannelWidth), canvasSize.height()};
}

int satelliteScrollMaximum(int pictureHeight, int canvasHeight)
{
    // A 3000-row picture on a 1012-row canvas scrolls to at most row 1988.
    return std::max(0, pictureHeight - canvasHeight);
}

} // namespace rv
