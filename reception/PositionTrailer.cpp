#include "reception/PositionTrailer.h"

#include <QDataStream>
#include <QFile>

#include <cmath>

namespace rv {

namespace {
constexpr QByteArrayView kHeader = "POSITION_HEADER";
constexpr QByteArrayView kEnd = "POSITION_END";
constexpr qsizetype kEndBytes = 1 + 12;                 // length byte and "POSITION_END"
constexpr qsizetype kOffsetAndEndBytes = 4 + kEndBytes; // the back-pointer before it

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
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        return {false, file.errorString()};
    const qint64 imageBytes = file.size();
    const QByteArray trailer = positionTrailerBytes(startTime, track, uint32_t(imageBytes));
    const bool written = file.seek(imageBytes) && file.write(trailer) == trailer.size() && file.flush();
    if (written)
        return {true, QString()};
    const QString error = file.errorString();
    file.resize(imageBytes);
    return {false, error};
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
