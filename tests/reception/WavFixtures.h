#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdint>

// WAV files built byte by byte: a canonical 44-byte header with the given
// channel count, rate and sample width, followed by the given sample bytes.
inline QByteArray wavBytes(int channels, uint32_t rate, int bits, const QByteArray &sampleBytes)
{
    QByteArray header(44, '\0');
    auto *h = reinterpret_cast<uchar *>(header.data());
    header.replace(0, 4, "RIFF");
    qToLittleEndian<quint32>(uint32_t(36 + sampleBytes.size()), h + 4);
    header.replace(8, 8, "WAVEfmt ");
    qToLittleEndian<quint32>(16, h + 16);
    qToLittleEndian<quint16>(1, h + 20);
    qToLittleEndian<quint16>(quint16(channels), h + 22);
    qToLittleEndian<quint32>(rate, h + 24);
    qToLittleEndian<quint32>(rate * uint32_t(channels * bits / 8), h + 28);
    qToLittleEndian<quint16>(quint16(channels * bits / 8), h + 32);
    qToLittleEndian<quint16>(quint16(bits), h + 34);
    header.replace(36, 4, "data");
    qToLittleEndian<quint32>(uint32_t(sampleBytes.size()), h + 40);
    return header + sampleBytes;
}

// Signed 16-bit little-endian samples as bytes.
inline QByteArray int16Bytes(std::initializer_list<int16_t> samples)
{
    QByteArray bytes;
    for (int16_t s : samples) {
        uchar two[2];
        qToLittleEndian(s, two);
        bytes.append(reinterpret_cast<const char *>(two), 2);
    }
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
