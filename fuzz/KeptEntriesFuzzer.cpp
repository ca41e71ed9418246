// The file that keeps the logbook's waiting entries between runs, as a user
// or a broken disk may leave it: it gives entries or a reason, and entries it
// gives are written and read back as they were.
#include "FuzzSupport.h"
#include "logbook/LogbookFiles.h"

#include <cmath>

namespace {

bool sameFrequency(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::startQt();
    QString error;
    const std::optional<rv::LogbookEntries> entries = rv::decodeKeptEntries(fuzz::bytesOf(data, size), error);
    if (!entries) {
        if (error.isEmpty())
            std::abort(); // a refusal names its reason
        return 0;
    }
    const std::optional<rv::LogbookEntries> again = rv::decodeKeptEntries(rv::encodeKeptEntries(*entries), error);
    if (!again || again->size() != entries->size())
        std::abort();
    for (size_t i = 0; i < entries->size(); ++i) {
        rv::LogbookEntry first = (*entries)[i];
        rv::LogbookEntry second = (*again)[i];
        if (!sameFrequency(first.freq, second.freq))
            std::abort();
        first.freq = second.freq = 0;
        if (!(first == second))
            std::abort();
    }
    return 0;
}
