// The preferences record as the Preferences window shows it: whatever a
// record held, opening the window and closing it as the user does, without
// an edit, leaves every setting as it was.
#include "FuzzSupport.h"
#include "SettingsDifferences.h"
#include "prefs/PreferencesRecord.h"
#include "prefs/PreferencesWindow.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::startQt(true);
    static rv::Settings shown;
    static rv::PreferencesWindow window{rv::WindowCreation{}, shown};
    rv::Settings settings;
    rv::PreferencesRecord::decode(fuzz::bytesOf(data, size), settings);
    const rv::Settings read = settings;
    shown = settings;
    window.show();
    window.openStep();
    window.close();
    if (fuzz::reportDifferences(read, shown) > 0)
        std::abort();
    return 0;
}
