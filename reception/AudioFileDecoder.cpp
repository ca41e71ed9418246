#include "reception/AudioFileDecoder.h"

#include "reception/EngineClient.h"

#include <QDir>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace rv {

namespace {
QString sampleKind(const WavHeader &header)
{
    return header.encoding == WavHeader::Encoding::Float ? QStringLiteral("floating-point") : QStringLiteral("PCM");
}

// Why a file is not decoded, as the end of a sentence that names the file;
// empty for a file that is decoded or passed over without a word.
QString refusalClause(const WavRecording &recording)
{
    const WavHeader &header = recording.header;
    switch (recording.status) {
    case WavRecording::Status::NotWav:
        return QStringLiteral("is not a WAV file.");
    case WavRecording::Status::Damaged:
        return QStringLiteral("is not a WAV file that can be read: its format description is missing or damaged.");
    case WavRecording::Status::Compressed:
        return QStringLiteral("is a compressed WAV file (format %1); compressed WAV is not supported. Uncompressed "
                              "PCM and floating-point WAV files can be decoded.")
            .arg(header.formatCode);
    case WavRecording::Status::UnsupportedFormat:
        return QStringLiteral("holds %1-bit %2 samples, which are not supported. PCM WAV files of 8, 16, 24 or 32 "
                              "bits and floating-point ones of 32 or 64 bits can be decoded.")
            .arg(header.bitsPerSample)
            .arg(sampleKind(header));
    case WavRecording::Status::NoAudio:
        return QStringLiteral("is a WAV file that holds no audio samples.");
    case WavRecording::Status::TooLarge:
        return QStringLiteral("is larger than 1 GB as 16-bit mono samples and cannot be decoded.");
    case WavRecording::Status::RateOutOfRange:
        return QStringLiteral("has a sample rate of %1 Hz; only %2 to %3 Hz can be decoded.")
            .arg(header.sampleRate)
            .arg(WavFile::kLowestRate)
            .arg(WavFile::kHighestRate);
    case WavRecording::Status::Unreadable:
        return QStringLiteral("could not be read.");
    case WavRecording::Status::Ready:
    case WavRecording::Status::Missing:
    case WavRecording::Status::TooShort:
    case WavRecording::Status::Cancelled:
        break;
    }
    return QString();
}
} // namespace

AudioFileDecoder::AudioFileDecoder(EngineClient &engine, QObject *parent) : QObject(parent), m_engine(engine)
{
    connect(&m_watcher, &QFutureWatcher<AudioFileHandover>::finished, this,
            [this] { emit finished(m_watcher.result()); });
}

AudioFileDecoder::~AudioFileDecoder()
{
    cancel();
    m_watcher.waitForFinished();
}

bool AudioFileDecoder::start(const QString &path, int64_t mode)
{
    if (reading())
        return false;
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    m_watcher.setFuture(QtConcurrent::run([&engine = m_engine, path, mode, cancel = m_cancel] {
        try {
            return readAndHandOver(engine, path, mode, cancel.get());
        } catch (const EngineFunctionNotFound &missing) {
            // Not thrown across the thread: the message goes back with the result.
            AudioFileHandover refused;
            refused.message = QString::fromUtf8(missing.what());
            return refused;
        }
    }));
    return true;
}

bool AudioFileDecoder::reading() const
{
    return m_watcher.isRunning();
}

void AudioFileDecoder::cancel()
{
    if (m_cancel)
        m_cancel->store(true);
}

QString AudioFileDecoder::refusalMessage(const WavRecording &recording, const QString &path)
{
    const QString clause = refusalClause(recording);
    return clause.isEmpty() ? QString()
                            : QStringLiteral("The file \"%1\" %2").arg(QDir::toNativeSeparators(path), clause);
}

AudioFileHandover AudioFileDecoder::readAndHandOver(EngineClient &engine, const QString &path, int64_t mode,
                                                    const std::atomic<bool> *cancel)
{
    const WavRecording recording = WavFile::read(path, cancel);
    AudioFileHandover handover;
    handover.message = refusalMessage(recording, path);
    if (recording.status == WavRecording::Status::Ready || recording.status == WavRecording::Status::RateOutOfRange)
        handover.header = recording.header;
    if (recording.status != WavRecording::Status::Ready || (cancel && cancel->load()))
        return handover;
    engine.FaxDecodeBlock(recording.sampleCount(), recording.samples.data(), mode, recording.header.sampleRate);
    handover.handedOver = true;
    return handover;
}

AudioFileHandover AudioFileDecoder::decode(EngineClient &engine, const QString &path, int64_t mode)
{
    return readAndHandOver(engine, path, mode, nullptr);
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
