// What an external command prints (the KiwiSDR script, the tuning
// command), in pieces as the pipe delivers them: kept as bounded plain text
// and recent lines, in time that grows with the output, not its square.
#include "FuzzSupport.h"
#include "base/ProcessRunner.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QStringDecoder>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::startQt();
    FuzzedDataProvider input(data, size);
    const int maxChars = input.ConsumeIntegralInRange(0, 5000);
    const int maxLines = input.ConsumeIntegralInRange(0, 600);
    rv::BoundedOutput output(maxChars, maxLines);
    QStringDecoder utf8(QStringDecoder::Utf8);
    while (input.remaining_bytes() > 0) {
        const std::string piece = input.ConsumeRandomLengthString(input.remaining_bytes());
        output.append(utf8.decode(QByteArrayView(piece.data(), qsizetype(piece.size()))));
        if (output.lines().size() > std::max(maxLines, 0))
            std::abort();
    }
    for (const QString &line : output.lines())
        if (line.size() > std::max(maxChars, 1) || line.contains(u'\n'))
            std::abort();
    if (output.text().size() > std::max(maxChars, 1) + 6)
        std::abort();
    return 0;
}
