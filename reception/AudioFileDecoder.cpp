/*
 * Hands a WAV file to the decoding engine block by block. start runs handOver on a pool thread
 * with its own shared cancel flag. Reports come back to this object's thread through queued calls,
 * and only those of the current run are emitted as finished. decode runs the same handOver on the
 * caller's thread without a cancel flag. refusalMessage turns the reader's status into a sentence.
 */
#include "reception/AudioFileDecoder.h"

#include "reception/EngineClient.h"

#include <QDir>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>
#include <cmath>
#include <thread>
#include <utility>

namespace rv {

namespace {
QString sampleKind(const WavHeader &header)
{
    // Names the sample encoding in the unsupported-format sentence.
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
    case WavRecording::Status::RateOutOfRange:
        return QStringLiteral("has a sample rate of %1 Hz; only %2 to %3 Hz can be decoded.")
            .arg(header.sampleRate)
            .arg(WavFile::kLowestRate)
            .arg(WavFile::kHighestRate);
    case WavRecording::Status::TooShort:
        return QStringLiteral("is too short to hold a recording: it has %1 bytes, and a WAV recording has at "
                              "least %2.")
            .arg(recording.fileBytes)
            .arg(WavFile::kMinimumFileBytes);
    case WavRecording::Status::Unreadable:
        return QStringLiteral("could not be read.");
    case WavRecording::Status::Ready:
    // Ready and Missing give an empty clause, so refusalMessage gives no message for them.
    case WavRecording::Status::Missing:
        break;
    }
    return QString();
}
// How long the worker waits before it offers a block the engine had no room for again.
constexpr auto kEngineFullWait = std::chrono::milliseconds(5);

bool cancelled(const std::atomic<bool> *cancel)
{
    // A null flag, as decode passes, is never cancelled.
    return cancel && cancel->load();
}

// Offers the block until the engine takes it; false when it refuses it (its
// decoding was stopped) or the handover is cancelled meanwhile.
bool handBlockOver(EngineClient &engine, const std::vector<int16_t> &block, const std::atomic<bool> *cancel)
{
    for (;;) {
        // A result of 0 means the block was taken and a negative one means it was refused; any
        // other result waits kEngineFullWait and offers the same block again.
        const int64_t taken = engine.faxDecodeNextBlock(int64_t(block.size()), block.data());
        if (taken == 0)
            return true;
        if (taken < 0 || cancelled(cancel))
            return false;
        std::this_thread::sleep_for(kEngineFullWait);
    }
}
} // namespace

AudioFileDecoder::AudioFileDecoder(EngineClient &engine, QObject *parent) : QObject(parent), m_engine(engine) { }

AudioFileDecoder::~AudioFileDecoder()
{
    // Waiting for the worker keeps it from reporting to, or using the engine for, an object that
    // is gone.
    cancel();
    m_watcher.waitForFinished();
}

bool AudioFileDecoder::start(const QString &path, int64_t mode)
{
    // Only the first report clears m_reading, so a new start may begin once the old file is handed
    // over; it then cancels that run and waits for it.
    if (m_reading)
        return false;
    cancel();
    m_watcher.waitForFinished();
    // A fresh flag for each run lets reports compare pointers to tell this run from an earlier
    // one.
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    m_reading = true;
    // A report of an abandoned file that is still on its way is not this
    // file's; once the file is cancelled, it reports nothing handed over
    // (the worker stops the decoding it may have begun).
    const Report report = [this, cancel = m_cancel](const AudioFileHandover &handover) {
        QMetaObject::invokeMethod(
            this,
            [this, cancel, handover] {
                if (cancel != m_cancel)
                    return;
                m_reading = false;
                // A cancelled run reports nothing handed over and no message, but keeps the
                // header.
                emit finished(cancel->load() ? AudioFileHandover{false, handover.header, {}} : handover);
            },
            Qt::QueuedConnection);
    };
    m_watcher.setFuture(QtConcurrent::run([&engine = m_engine, path, mode, cancel = m_cancel, report] {
        try {
            // handOver runs on the pool thread; the engine is used there through the reference
            // captured above.
            handOver(engine, path, mode, cancel.get(), report);
        } catch (const EngineFunctionNotFound &missing) {
            // Not thrown across the thread: the message goes back as a report.
            AudioFileHandover refused;
            refused.message = QString::fromUtf8(missing.what());
            report(refused);
        }
    }));
    return true;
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

void AudioFileDecoder::handOver(EngineClient &engine, const QString &path, int64_t mode,
                                const std::atomic<bool> *cancel, const Report &report)
{
    WavReader reader(path);
    AudioFileHandover handover;
    handover.message = refusalMessage(reader.recording(), path);
    const WavHeader header = reader.recording().header;
    const auto status = reader.recording().status;
    // RateOutOfRange keeps its header too, though only a Ready file is decoded.
    if (status == WavRecording::Status::Ready || status == WavRecording::Status::RateOutOfRange)
        handover.header = header;
    if (status != WavRecording::Status::Ready) {
        report(handover);
        return;
    }
    bool started = false;
    std::vector<int16_t> block;
    while (!cancelled(cancel)) {
        // A failed read before the engine started ends the loop with the reader's message; after
        // the start, the engine is stopped and that message is reported with a closing sentence.
        if (!reader.next(block)) {
            const QString unreadable = refusalMessage(reader.recording(), path);
            if (started) {
                engine.stopFaxDecodeBlock();
                report({false, std::nullopt, unreadable + QStringLiteral(" Decoding stopped there.")});
                return;
            }
            handover.message = unreadable;
            break;
        }
        // An empty block marks the end of the file; any report was already made at the first
        // block.
        if (block.empty())
            return; // the whole file is handed over
        if (!started) {
            // The engine is started lazily on the first block with the whole file's frame count,
            // the mode and the rate; a non-zero result refuses the file.
            if (engine.startFaxDecodeBlocks(header.frameCount(), mode, header.sampleRate) != 0) {
                handover.message = QStringLiteral("The decoding engine did not take the file \"%1\"; the log window "
                                                  "says why.")
                                       .arg(QDir::toNativeSeparators(path));
                break;
            }
            started = true;
        }
        if (!handBlockOver(engine, block, cancel))
            break;
        // The first block taken sends the single success report; later blocks report nothing.
        if (!std::exchange(handover.handedOver, true))
            report(handover);
    }
    // A cancel after the engine started stops its decoding, so the cancelled file leaves nothing
    // running.
    if (started && cancelled(cancel))
        engine.stopFaxDecodeBlock();
    // Reached when nothing was handed over, for example after a refused start or a cancel before
    // the first block.
    if (!handover.handedOver)
        report(handover);
}

AudioFileHandover AudioFileDecoder::decode(EngineClient &engine, const QString &path, int64_t mode)
{
    AudioFileHandover result;
    handOver(engine, path, mode, nullptr, [&](const AudioFileHandover &report) {
        // The first report is taken whole; after a success, a later report only adds its message.
        if (!result.handedOver)
            result = report;
        else
            result.message = report.message; // it could not be read to its end
    });
    return result;
}

double AudioFileDecoder::progressPercent(EngineClient &engine)
{
    // The engine's value is rounded, then divided by ten, so 537.4 gives 537 and 53.7 percent.
    return std::round(engine.stillDecodingFaxBlock()) / 10.0;
}

void AudioFileDecoder::stop(EngineClient &engine)
{
    engine.stopFaxDecodeBlock();
}

} // namespace rv
