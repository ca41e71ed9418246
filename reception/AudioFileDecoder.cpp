#include "reception/AudioFileDecoder.h"

#include "app/MainMenuBar.h"
#include "reception/DecodingEngine.h"

#include <QAction>
#include <QDir>

#include <cmath>

namespace rv {

namespace {
void setItemEnabled(const char *name, bool enabled)
{
    if (QAction *item = MainMenuBar::instance().item(QLatin1String(name)))
        item->setEnabled(enabled);
}
} // namespace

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

AudioFileHandover AudioFileDecoder::decode(const QString &path, int64_t mode)
{
    const WavRecording recording = WavFile::read(path);
    AudioFileHandover handover;
    handover.message = refusalMessage(recording, path);
    if (recording.status == WavRecording::Status::Ready || recording.status == WavRecording::Status::RateOutOfRange)
        handover.header = recording.header;
    if (recording.status != WavRecording::Status::Ready)
        return handover;
    Engine().FaxDecodeBlock(recording.sampleCount(), recording.samples(), mode, recording.header.sampleRate);
    handover.handedOver = true;
    return handover;
}

double AudioFileDecoder::progressPercent()
{
    return std::round(Engine().StillDecodingFaxBlock()) / 10.0;
}

void AudioFileDecoder::stop()
{
    Engine().StopFaxDecodeBlock();
}

void AudioFileDecoder::enableMenuItems(bool decoding)
{
    setItemEnabled("FileDecodeAudioFile", !decoding);
    setItemEnabled("FileStopDecodingAudioFile", decoding);
}

} // namespace rv
