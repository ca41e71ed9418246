#include "reception/PositionTrailer.h"

#include "base/AtomicFile.h"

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
constexpr qint64 kCopyChunkBytes = 1 << 20;

void setByteOrder(QDataStream &stream)
{
    stream.setByteOrder(QDataStream::LittleEndian);
    stream.setFloatingPointPrecision(QDataStream::DoublePrecision);
}

void writeMarker(QDataStream &stream, QByteArrayView text)
{
    stream << quint8(text.size());
    stream.writeRawData(text.data(), int(text.size()));
}

bool readMarker(QDataStream &stream, QByteArrayView text)
{
    quint8 length = 0;
    stream >> length;
    QByteArray bytes(length, '\0');
    return length == text.size() && stream.readRawData(bytes.data(), length) == length && bytes == text;
}

uint32_t low32(int64_t value)
{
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
    return from.atEnd() ? QString() : from.errorString();
}

uint32_t wholeSeconds(double seconds)
{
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
    if (imageBytes > qint64(UINT32_MAX))
        return {false, QStringLiteral("the image is too large for a position trailer")};
    const std::vector<SatellitePosition> recorded(
        track.begin(), track.begin() + qsizetype(std::min(track.size(), kMaxPositionRecords)));
    // The file is copied with the trailer added and the copy renamed over it,
    // so that whatever stops the save leaves the image as it was or whole.
    const AtomicWriteResult result = AtomicFile::write(path, [&](QIODevice &copy) {
        if (const QString error = copyAll(image, copy); !error.isEmpty())
            return error;
        const QByteArray trailer = positionTrailerBytes(startTime, recorded, uint32_t(imageBytes));
        return copy.write(trailer) == trailer.size() ? QString() : copy.errorString();
    });
    return {result.written, result.error};
}

std::optional<PositionTrailer> parsePositionTrailer(const QByteArray &fileBytes)
{
    const qsizetype size = fileBytes.size();
    if (size < kPositionTrailerFixedBytes)
        return std::nullopt;
    QDataStream tail(fileBytes.sliced(size - kOffsetAndEndBytes));
    setByteOrder(tail);
    quint32 trailerOffset = 0;
    tail >> trailerOffset;
    if (!readMarker(tail, kEnd))
        return std::nullopt;
    const qsizetype recordBytes = size - qsizetype(trailerOffset) - kPositionTrailerFixedBytes;
    if (recordBytes < 0 || recordBytes % kPositionRecordBytes != 0)
        return std::nullopt;

    QDataStream stream(fileBytes.sliced(trailerOffset));
    setByteOrder(stream);
    PositionTrailer trailer;
    quint32 count = 0;
    if (!readMarker(stream, kHeader))
        return std::nullopt;
    stream >> trailer.startTime >> count;
    if (qsizetype(count) != recordBytes / kPositionRecordBytes)
        return std::nullopt;
    trailer.positions.resize(count);
    for (SatellitePosition &p : trailer.positions) {
        quint32 distance = 0, height = 0, timestamp = 0;
        stream >> distance >> p.elevation >> p.latitude >> p.longitude >> height >> timestamp;
        p.distance = distance;
        p.height = height;
        p.timestamp = timestamp;
    }
    return stream.status() == QDataStream::Ok ? std::optional(trailer) : std::nullopt;
}

std::optional<PositionTrailer> readPositionTrailer(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return parsePositionTrailer(file.readAll());
}

} // namespace rv
