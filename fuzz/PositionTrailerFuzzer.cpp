// The satellite position trailer after a picture's data: any file end gives
// a trailer whose records add up to the file's length, or a reason.
#include "FuzzSupport.h"
#include "reception/PositionTrailer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::startQt();
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const rv::PositionTrailerReading reading = rv::parsePositionTrailer(bytes);
    if (reading.trailer.has_value() == !reading.problem.isEmpty())
        std::abort(); // neither a trailer nor a reason, or both
    if (reading.trailer) {
        const rv::PositionTrailer &trailer = *reading.trailer;
        const qint64 length = qint64(trailer.imageBytes) + rv::kPositionTrailerFixedBytes +
            qint64(trailer.positions.size()) * rv::kPositionRecordBytes;
        if (length != bytes.size())
            std::abort();
        // What the trailer says is what it is written as again.
        const QByteArray again = rv::positionTrailerBytes(trailer.startTime, trailer.positions, trailer.imageBytes);
        if (bytes.sliced(qsizetype(trailer.imageBytes)) != again)
            std::abort();
    }
    return 0;
}
