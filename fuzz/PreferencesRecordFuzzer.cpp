// The preferences record file: any bytes read as a record give settings
// that write back as a whole record, and that record reads back to the same
// settings (each repair is final).
#include "FuzzSupport.h"
#include "prefs/PreferencesRecord.h"

#include <cstdio>
#include <cstring>

namespace {

template <class T> bool same(const T &a, const T &b)
{
    if constexpr (std::is_same_v<T, double>)
        return std::memcmp(&a, &b, sizeof a) == 0;
    else
        return a == b;
}

// Names the places of the settings that differ, for the report of a failure.
void reportDifferences(const rv::Settings &first, const rv::Settings &second)
{
    rv::forEachSettingsRow([&](auto area, const auto &row) {
        if constexpr (requires { row.member; }) {
            if (!same(first.*area.*row.member, second.*area.*row.member))
                std::fprintf(stderr, "the setting at place %d reads differently the second time\n", row.place);
        } else if (!(first.*area == second.*area)) {
            std::fprintf(stderr, "a colour set or window table reads differently the second time\n");
        }
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::startQt();
    rv::Settings settings;
    rv::PreferencesRecord::decode(fuzz::bytesOf(data, size), settings);
    const QByteArray written = rv::PreferencesRecord::encode(settings);
    rv::Settings again;
    if (!rv::PreferencesRecord::decode(written, again))
        std::abort(); // a written record reads as cut short
    if (rv::PreferencesRecord::encode(again) != written) {
        reportDifferences(settings, again);
        std::abort(); // a repaired value changes again on its next reading
    }
    return 0;
}
