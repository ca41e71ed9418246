// Prints what decoding a long recording costs the program: a WAV file (1 GiB
// of 16-bit mono samples unless sizes are given, in MiB, as arguments) is
// read, converted and handed to the real engine, once on the calling thread
// and once on the worker thread. For each it prints the wall time, the
// longest stall of the calling thread's event loop, and the memory the
// process took beyond what it held before (peak resident set).
#include "BenchProbes.h"
#include "reception/AudioFileDecoder.h"
#include "reception/EngineClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// A 16-bit mono WAV file of `dataBytes` bytes of a 1900 Hz tone at 11025 Hz.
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
    qToLittleEndian<quint32>(11025, h + 24);
    qToLittleEndian<quint32>(22050, h + 28);
    qToLittleEndian<quint16>(2, h + 32);
    qToLittleEndian<quint16>(16, h + 34);
    header.replace(36, 4, "data");
    qToLittleEndian<quint32>(quint32(dataBytes), h + 40);
    file.write(header);
    std::vector<int16_t> block(1 << 20);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = int16_t(std::lround(16000.0 * std::sin(2.0 * M_PI * 1900.0 * double(i) / 11025.0)));
    for (qint64 written = 0; written < dataBytes;) {
        const qint64 bytes = std::min<qint64>(dataBytes - written, qint64(block.size() * 2));
        if (file.write(reinterpret_cast<const char *>(block.data()), bytes) != bytes)
            return false;
        written += bytes;
    }
    return file.flush();
}

struct Figures {
    double seconds = 0;
    double longestStallMs = 0;
    double extraMiB = 0;
    bool handedOver = false;
};

// Runs `work` while the event loop's longest gap is measured.
template <typename Work> Figures measure(rv::EngineClient &engine, Work work)
{
    Figures figures;
    bench::resetPeak();
    const long before = bench::statusKb("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    bench::EventLoopGapProbe probe;
    figures.handedOver = work();
    figures.longestStallMs = probe.longestMs();
    figures.seconds = double(clock.nsecsElapsed()) / 1e9;
    figures.extraMiB = bench::extraMiBSince(before);
    engine.StopFaxDecodeBlock();
    return figures;
}

void print(const char *how, qint64 mib, const Figures &f)
{
    std::printf("decode_audio_file %s size_mib=%lld handed_over=%d seconds=%.2f longest_ui_stall_ms=%.0f "
                "extra_memory_mib=%.0f\n",
                how, (long long)mib, f.handedOver ? 1 : 0, f.seconds, f.longestStallMs, f.extraMiB);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    std::vector<qint64> sizesMib;
    for (int i = 1; i < argc; ++i)
        sizesMib.push_back(QByteArray(argv[i]).toLongLong());
    if (sizesMib.empty())
        sizesMib.push_back(1024);

    rv::EngineClient engine; // the real engine of the build tree
    QTemporaryDir folder;
    for (qint64 mib : sizesMib) {
        const QString path = folder.filePath(QStringLiteral("recording.wav"));
        if (!writeRecording(path, mib << 20)) {
            std::printf("decode_audio_file size_mib=%lld could not write the recording\n", (long long)mib);
            return 1;
        }
        print("on_the_calling_thread", mib,
              measure(engine, [&] { return rv::AudioFileDecoder::decode(engine, path, 0).handedOver; }));
        print("on_a_worker_thread", mib, measure(engine, [&] {
                  rv::AudioFileDecoder decoder(engine);
                  QEventLoop loop;
                  bool handedOver = false;
                  QObject::connect(&decoder, &rv::AudioFileDecoder::finished, [&](const rv::AudioFileHandover &h) {
                      handedOver = h.handedOver;
                      loop.quit();
                  });
                  decoder.start(path, 0);
                  loop.exec();
                  return handedOver;
              }));
        QFile::remove(path);
    }
    engine.QuitFaxStuff();
    return 0;
}
