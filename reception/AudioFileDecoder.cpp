#include "reception/AudioFileDecoder.h"

#include "reception/EngineClient.h"

#include <QDir>

#include <cmath>

namespace rv {

QString AudioFileDecoder::refusalMessage(const WavRecording &recording, const QString &path)
{
    const QString file = QDir::toNativeSeparators(path);
    switch (recording.status) {
    case WavRecording::Status::TooLarge:
        return QStringLiteral("The audio file \"%1\" is larger than 1 GB and cannot be decoded.").arg(file);
    case WavRecording::Status::RateOutOfRange:
        return QStringLiteral("The audio file \"%1\" has a sample rate of %2 Hz; only %3 to %4 Hz can be decoded.")
            .arg(file)
            .arg(recording.header.sampleRate)
            .arg(WavFile::kLowestRate)
            .arg(WavFile::kHighestRate);
    case WavRecording::Status::Unreadable:
        return QStringLiteral("The audio file \"%1\" could not be read.").arg(file);
    case WavRecording::Status::Ready:
    case WavRecording::Status::Missing:
    case WavRecording::Status::TooShort:
        break;
    }
    return QString();
}

AudioFileHandover AudioFileDecoder::decode(EngineClient &engine, const QString &path, int64_t mode)
{
    const WavRecording recording = WavFile::read(path);
    AudioFileHandover handover;
    handover.message = refusalMessage(recording, path);
    if (recording.status == WavRecording::Status::Ready || recording.status == WavRecording::Status::RateOutOfRange)
        handover.header = recording.header;
    if (recording.status != WavRecording::Status::Ready)
        return handover;
    engine.FaxDecodeBlock(recording.sampleCount(), recording.samples(), mode, recording.header.sampleRate);
    handover.handedOver = true;
    return handover;
}

double AudioFileDecoder::progressPercent(EngineClient &engine)
{
    return std::round(engine.StillDecodingFaxBlock()) / 10.0;
}

void AudioFileDecoder::stop(EngineClient &engine)
{
    engine.StopFaxDecodeBlock();
}

} // namespace rv
