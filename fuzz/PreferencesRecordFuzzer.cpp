// The preferences record file: any bytes read as a record give settings
// that write back as a whole record, and that record reads back to the same
// settings (each repair is final).
#include "FuzzSupport.h"
#include "SettingsDifferences.h"
#include "prefs/PreferencesRecord.h"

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
        fuzz::reportDifferences(settings, again);
        std::abort(); // a repaired value changes again on its next reading
    }
    return 0;
}
