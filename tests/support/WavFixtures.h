#pragma once

#include "RecordingEngine.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdint>
#include <utility>

// WAV files built byte by byte.

template <typename T> QByteArray littleEndianBytes(T value)
{
    QByteArray bytes(sizeof(T), '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// The body of a plain 16-byte format chunk.
inline QByteArray formatChunk(int formatCode, int channels, uint32_t rate, int bits)
{
    const auto blockAlign = quint16(channels * bits / 8);
    return littleEndianBytes(quint16(formatCode)) + littleEndianBytes(quint16(channels)) + littleEndianBytes(rate) +
        littleEndianBytes(quint32(rate * blockAlign)) + littleEndianBytes(blockAlign) +
        littleEndianBytes(quint16(bits));
}

// The body of a 40-byte WAVE_FORMAT_EXTENSIBLE format chunk whose sub-format
// GUID begins with `subFormat` (1 PCM, 3 floating point) and, unless
// `guidTail` is given, goes on with the standard tail.
inline QByteArray extensibleFormatChunk(int subFormat, int channels, uint32_t rate, int bits,
                                        QByteArray guidTail = QByteArray("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa"
                                                                         "\x00\x38\x9b\x71",
                                                                         14))
{
    return formatChunk(0xfffe, channels, rate, bits) + littleEndianBytes(quint16(22)) +
        littleEndianBytes(quint16(bits)) + littleEndianBytes(quint32(0)) + littleEndianBytes(quint16(subFormat)) +
        guidTail;
}

// A RIFF file of the given form from its chunks (id and body), each body of
// odd size followed by its padding byte.
inline QByteArray riffFile(const QList<std::pair<QByteArray, QByteArray>> &chunks, const QByteArray &form = "WAVE")
{
    QByteArray body = form;
    for (const auto &[id, chunk] : chunks) {
        body += id + littleEndianBytes(quint32(chunk.size())) + chunk;
        if (chunk.size() % 2)
            body += '\0';
    }
    return "RIFF" + littleEndianBytes(quint32(body.size())) + body;
}

// A canonical 44-byte-header PCM WAV file with the given channel count, rate
// and sample width, followed by the given sample bytes.
inline QByteArray wavBytes(int channels, uint32_t rate, int bits, const QByteArray &sampleBytes)
{
    return riffFile({{"fmt ", formatChunk(1, channels, rate, bits)}, {"data", sampleBytes}});
}

// Signed 16-bit little-endian samples as bytes.
inline QByteArray int16Bytes(std::initializer_list<int16_t> samples)
{
    QByteArray bytes;
    for (int16_t s : samples)
        bytes += littleEndianBytes(s);
    return bytes;
}

// Files written into a private folder that goes with the fixture.
struct FixtureFolder {
    QTemporaryDir dir;

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        return path;
    }
};

// The handover of one recording in blocks: "total, mode, rate" of its start
// when the blocks that followed add up to the total, else what went wrong.
inline QString handover(const RecordingEngine &engine)
{
    const QStringList starts = engine.callsNamed("StartFaxDecodeBlocks");
    if (starts.size() != 1)
        return QStringLiteral("%1 starts").arg(starts.size());
    const QStringList args = starts[0].mid(21).chopped(1).split(", ");
    qint64 handed = 0;
    for (const QString &block : engine.callsNamed("FaxDecodeNextBlock")) {
        const QStringList blockArgs = block.mid(19).chopped(1).split(", "); // count, sum, answer
        handed += blockArgs[2] == "0" ? blockArgs[0].toLongLong() : 0;
    }
    if (handed != args[0].toLongLong())
        return QStringLiteral("%1 of %2 samples handed over").arg(handed).arg(args[0]);
    return args.join(", ");
}
