// Prints what decoding a long recording costs the program: a WAV file (64
// and 256 MiB of 16-bit mono samples at 11025 Hz unless sizes are given, in
// MiB, as arguments) is decoded by the real engine, painting in free run,
// twice: handed over whole in one call after being read into memory (as the
// program once did), and read and handed over in blocks by the program's
// decoder on its worker thread. For each it prints the time until the
// engine has decoded the last sample, the speed against real time, the
// longest stall of the calling thread's event loop and the memory the
// process took beyond what it held before (peak resident set).
#include "BenchProbes.h"
#include "reception/AudioFileDecoder.h"
#include "reception/EngineClient.h"
#include "reception/ReceiveBuffers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>
#include <QtEndian>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kRate = 11025;

// A 16-bit mono WAV file of `dataBytes` bytes of a 1900 Hz tone.
bool writeRecording(const QString &path, qint64 dataBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray header(44, '\0');
    auto *h = reinterpret_cast<uchar *>(header.data());
    header.replace(0, 4, "RIFF");
    qToLittleEndian<quint32>(quint32(36 + dataBytes), h + 4);
    header.replace(8, 8, "WAVEfmt ");
    qToLittleEndian<quint32>(16, h + 16);
    qToLittleEndian<quint16>(1, h + 20);
    qToLittleEndian<quint16>(1, h + 22);
    qToLittleEndian<quint32>(kRate, h + 24);
    qToLittleEndian<quint32>(2 * kRate, h + 28);
    qToLittleEndian<quint16>(2, h + 32);
    qToLittleEndian<quint16>(16, h + 34);
    header.replace(36, 4, "data");
    qToLittleEndian<quint32>(quint32(dataBytes), h + 40);
    file.write(header);
    std::vector<int16_t> block(1 << 20);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = int16_t(std::lround(16000.0 * std::sin(2.0 * M_PI * 1900.0 * double(i) / kRate)));
    for (qint64 written = 0; written < dataBytes;) {
        const qint64 bytes = std::min<qint64>(dataBytes - written, qint64(block.size() * 2));
        if (file.write(reinterpret_cast<const char *>(block.data()), bytes) != bytes)
            return false;
        written += bytes;
    }
    return file.flush();
}

// The old way: the whole file read into one block of samples, handed over in one call.
bool handOverWhole(rv::EngineClient &engine, const QString &path)
{
    rv::WavReader reader(path);
    std::vector<int16_t> samples, block;
    while (reader.next(block) && !block.empty())
        samples.insert(samples.end(), block.begin(), block.end());
    return !samples.empty() &&
        engine.faxDecodeBlock(int64_t(samples.size()), samples.data(), 0, reader.recording().header.sampleRate) == 0;
}

struct Figures {
    bool handedOver = false;
    double seconds = 0;
    double longestStallMs = 0;
    double extraMiB = 0;
};

// Starts the handover, then runs the event loop until the engine has decoded
// the last sample and `handingOver` no longer holds.
Figures measure(rv::EngineClient &engine, const std::function<bool()> &start, const std::function<bool()> &handingOver)
{
    Figures figures;
    bench::resetPeak();
    const long before = bench::statusKb("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    bench::EventLoopGapProbe probe;
    figures.handedOver = start();
    bench::runEventsUntil([&] { return !handingOver() && engine.stillDecodingFaxBlock() == 0.0; }, 3600 * 1000);
    figures.longestStallMs = probe.longestMs();
    figures.seconds = double(clock.nsecsElapsed()) / 1e9;
    figures.extraMiB = bench::extraMiBSince(before);
    return figures;
}

void print(const char *how, qint64 mib, const Figures &f)
{
    const double audioSeconds = double(mib << 20) / 2.0 / kRate;
    std::printf("decode_audio_file how=%s size_mib=%lld audio_minutes=%.0f handed_over=%d seconds_to_decode=%.2f "
                "times_real_time=%.0f longest_ui_stall_ms=%.0f extra_memory_mib=%.0f\n",
                how, (long long)mib, audioSeconds / 60.0, f.handedOver ? 1 : 0, f.seconds,
                audioSeconds / std::max(f.seconds, 1e-9), f.longestStallMs, f.extraMiB);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    std::vector<qint64> sizesMib;
    for (int i = 1; i < argc; ++i)
        sizesMib.push_back(QByteArray(argv[i]).toLongLong());
    if (sizesMib.empty())
        sizesMib = {64, 256};

    rv::EngineClient engine; // the real engine of the build tree
    using Buffers = rv::ReceiveBuffers;
    std::vector<uint8_t> raw(Buffers::kRawLineBytes), bitmap(size_t(Buffers::kBitmapRowBytes) * Buffers::kBitmapHeight);
    engine.createFaxBackgroundThread(raw.data());
    engine.setFaxBitmap(bitmap.data(), Buffers::kBitmapRowBytes, Buffers::kBitmapPixelBytes);
    engine.setFaxSettings(0, 0, 0, 0, 1, 1.0); // free run: every line is painted
    QTemporaryDir folder;
    for (qint64 mib : sizesMib) {
        const QString path = folder.filePath(QStringLiteral("recording.wav"));
        if (!writeRecording(path, mib << 20)) {
            std::printf("decode_audio_file size_mib=%lld could not write the recording\n", (long long)mib);
            return 1;
        }
        QFuture<bool> whole;
        print("whole_in_one_call", mib,
              measure(
                  engine,
                  [&] {
                      whole = QtConcurrent::run([&] { return handOverWhole(engine, path); });
                      return true;
                  },
                  [&] { return whole.isRunning(); }));
        rv::AudioFileDecoder decoder(engine);
        bool handedOver = false;
        QObject::connect(&decoder, &rv::AudioFileDecoder::finished,
                         [&](const rv::AudioFileHandover &h) { handedOver = handedOver || h.handedOver; });
        print("in_blocks", mib,
              measure(
                  engine, [&] { return decoder.start(path, 0); },
                  [&] { return decoder.reading() || decoder.handingOver(); }));
        QFile::remove(path);
    }
    engine.shutDown();
    return 0;
}
