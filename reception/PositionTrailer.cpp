/*
 * Appends a satellite position trailer to an image file and reads it back. The trailer is a
 * length-prefixed POSITION_HEADER, the start time and record count, fixed-size little-endian
 * records, the image's byte length as a back-pointer, and a length-prefixed POSITION_END.
 * Appending copies the image and trailer through AtomicFile, so a failed save leaves the original.
 * Reading starts from the file's end, follows the back-pointer to the header, and checks the count
 * against the file length before trusting any record.
 */
#include "reception/PositionTrailer.h"

#include "base/AtomicFile.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>

#include <algorithm>
#include <cmath>

namespace rv {

namespace {
constexpr QByteArrayView kHeader = "POSITION_HEADER";
constexpr QByteArrayView kEnd = "POSITION_END";
constexpr qsizetype kEndBytes = 1 + 12;                 // length byte and "POSITION_END"
constexpr qsizetype kOffsetAndEndBytes = 4 + kEndBytes; // the back-pointer before it
// Copying reads at most 1 MiB at a time, so a large image is never held whole in memory.
constexpr qint64 kCopyChunkBytes = 1 << 20;

void setByteOrder(QDataStream &stream)
{
    // Writer and reader both set this, so the layout does not depend on the host's byte order or
    // on the stream's defaults.
    stream.setByteOrder(QDataStream::LittleEndian);
    stream.setFloatingPointPrecision(QDataStream::DoublePrecision);
}

void writeMarker(QDataStream &stream, QByteArrayView text)
{
    // A marker is a one-byte length followed by its raw bytes, with no terminator.
    stream << quint8(text.size());
    stream.writeRawData(text.data(), int(text.size()));
}

bool readMarker(QDataStream &stream, QByteArrayView text)
{
    quint8 length = 0;
    stream >> length;
    QByteArray bytes(length, '\0');
    // The && chain stops at a wrong length before reading the marker's bytes.
    return length == text.size() && stream.readRawData(bytes.data(), length) == length && bytes == text;
}

uint32_t low32(int64_t value)
{
    // Passing through uint64 wraps the value modulo 2^32: -1 becomes 0xFFFFFFFF and 2^32 + 5
    // becomes 5.
    return static_cast<uint32_t>(static_cast<uint64_t>(value));
}

// Copies everything `from` holds into `to`; an error text when that failed.
QString copyAll(QIODevice &from, QIODevice &to)
{
    QByteArray chunk;
    while (!(chunk = from.read(kCopyChunkBytes)).isEmpty()) {
        if (to.write(chunk) != chunk.size())
            return to.errorString();
    }
    // An empty read ends the loop both at the end of the data and on a read error; atEnd tells the
    // two apart.
    return from.atEnd() ? QString() : from.errorString();
}

uint32_t wholeSeconds(double seconds)
{
    // Non-finite values and magnitudes near the int64 limit give 0, so the cast stays defined;
    // other values truncate toward zero, then keep their low 32 bits.
    if (!std::isfinite(seconds) || std::abs(seconds) >= 9.2e18)
        return 0;
    return low32(static_cast<int64_t>(seconds));
}
} // namespace

QByteArray positionTrailerBytes(double startTime, const std::vector<SatellitePosition> &track, uint32_t fileOffset)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    setByteOrder(stream);
    writeMarker(stream, kHeader);
    stream << wholeSeconds(startTime) << quint32(track.size());
    for (const SatellitePosition &p : track) {
        stream << low32(p.distance) << p.elevation << p.latitude << p.longitude << low32(p.height)
               << static_cast<uint32_t>(p.timestamp);
    }
    // The image's length, written just before the end marker, lets a reader find the header by
    // working back from the file's end.
    stream << fileOffset;
    writeMarker(stream, kEnd);
    return bytes;
}

TrailerAppendResult appendPositionTrailer(const QString &path, double startTime,
                                          const std::vector<SatellitePosition> &track)
{
    QFile image(path);
    if (!image.open(QIODevice::ReadOnly | QIODevice::ExistingOnly))
        return {false, image.errorString()};
    const qint64 imageBytes = image.size();
    // The back-pointer is 32 bits, so a larger image is refused before anything is written.
    if (imageBytes > qint64(UINT32_MAX))
        return {false, QStringLiteral("the image is too large for a position trailer")};
    // Only the first kMaxPositionRecords positions of the track are recorded; the rest are
    // dropped.
    const std::vector<SatellitePosition> recorded(
        track.begin(), track.begin() + qsizetype(std::min(track.size(), kMaxPositionRecords)));
    // The file is copied with the trailer added and the copy renamed over it,
    // so that whatever stops the save leaves the image as it was or whole.
    const AtomicWriteResult result = AtomicFile::write(path, [&](QIODevice &copy) {
        if (const QString error = copyAll(image, copy); !error.isEmpty())
            return error;
        // imageBytes was measured before copying, and the back-pointer relies on the copy holding
        // exactly that many bytes.
        const QByteArray trailer = positionTrailerBytes(startTime, recorded, uint32_t(imageBytes));
        return copy.write(trailer) == trailer.size() ? QString() : copy.errorString();
    });
    return {result.written, result.error};
}

namespace {
PositionTrailerReading refused(const QString &problem)
{
    return {std::nullopt, problem};
}

SatellitePosition readRecord(QDataStream &stream)
{
    SatellitePosition p;
    // Distance, height and timestamp are read as unsigned 32-bit values, matching how the writer
    // narrowed them.
    quint32 distance = 0, height = 0, timestamp = 0;
    stream >> distance >> p.elevation >> p.latitude >> p.longitude >> height >> timestamp;
    p.distance = distance;
    p.height = height;
    p.timestamp = timestamp;
    return p;
}

// Finds the trailer from the device's end: the end marker, the offset before
// it, then the header at that offset, each checked before it is relied on.
PositionTrailerReading readTrailer(QIODevice &device)
{
    const qint64 size = device.size();
    if (size < kPositionTrailerFixedBytes)
        return refused(QStringLiteral("the file is shorter than a position trailer"));
    QDataStream stream(&device);
    setByteOrder(stream);
    PositionTrailer trailer;
    // The last bytes hold the 4-byte back-pointer followed by the end marker.
    device.seek(size - kOffsetAndEndBytes);
    stream >> trailer.imageBytes;
    if (!readMarker(stream, kEnd))
        return refused(QStringLiteral("the file does not end with the POSITION_END marker"));
    // The bytes between the image's end and the fixed parts must be whole records; a back-pointer
    // past the file's size makes this negative and is refused.
    const qint64 recordBytes = size - qint64(trailer.imageBytes) - kPositionTrailerFixedBytes;
    if (recordBytes < 0 || recordBytes % kPositionRecordBytes != 0)
        return refused(QStringLiteral("the trailer's recorded start does not match the file's length"));
    // The header must sit exactly at the back-pointer, just after the image bytes.
    device.seek(trailer.imageBytes);
    if (!readMarker(stream, kHeader))
        return refused(QStringLiteral("there is no POSITION_HEADER marker at the trailer's recorded start"));
    quint32 count = 0;
    stream >> trailer.startTime >> count;
    // The stated count must match the bytes present, so a damaged count cannot drive the reserve
    // or the loop past the data.
    if (qint64(count) != recordBytes / kPositionRecordBytes)
        return refused(QStringLiteral("the trailer's record count does not match the file's length"));
    trailer.positions.reserve(count);
    for (quint32 i = 0; i < count; ++i)
        trailer.positions.push_back(readRecord(stream));
    // A short read anywhere in the records sets the stream status, and the whole trailer is
    // refused instead of returning partial positions.
    if (stream.status() != QDataStream::Ok)
        return refused(QStringLiteral("the trailer cannot be read"));
    return {std::move(trailer), QString()};
}
} // namespace

PositionTrailerReading parsePositionTrailer(const QByteArray &fileBytes)
{
    QBuffer buffer;
    buffer.setData(fileBytes);
    // Bytes held in memory go through the same readTrailer checks as a file.
    buffer.open(QIODevice::ReadOnly);
    return readTrailer(buffer);
}

PositionTrailerReading readPositionTrailer(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refused(QStringLiteral("the file cannot be read (%1)").arg(file.errorString()));
    return readTrailer(file);
}

} // namespace rv
