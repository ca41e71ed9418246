// WAV files: any file is either refused with a status or read to its end a
// block at a time, one sample for each whole frame its header promises.
#include "FuzzSupport.h"
#include "reception/WavFile.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::startQt();
    const QByteArray bytes = fuzz::bytesOf(data, size);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    rv::WavFile::inspect(buffer);

    rv::WavReader reader(fuzz::scratchFile(QStringLiteral("recording.wav"), bytes));
    const bool ready = reader.recording().status == rv::WavRecording::Status::Ready;
    std::vector<int16_t> block;
    int64_t samples = 0;
    while (reader.next(block) && !block.empty()) {
        samples += int64_t(block.size());
        if (samples > reader.recording().sampleCount())
            std::abort(); // more samples than the header's frames
    }
    if (ready && reader.recording().status == rv::WavRecording::Status::Ready &&
        samples != reader.recording().sampleCount())
        std::abort(); // a readable file not read to its end
    return 0;
}
