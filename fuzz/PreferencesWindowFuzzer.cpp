// The preferences record as the Preferences window shows it: whatever a
// record held, opening the window and closing it without an edit leaves
// every setting as it was. (The tuning command's text area keeps its line
// breaks as line feeds, whatever they were.)
#include "FuzzSupport.h"
#include "SettingsDifferences.h"
#include "prefs/PreferencesRecord.h"
#include "prefs/WindowPreferences.h"

#include <QPlainTextEdit>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::startQt(true);
    static rv::Settings shown;
    static rv::WindowPreferences window{rv::WindowCreation{}, shown};
    rv::Settings settings;
    rv::PreferencesRecord::decode(fuzz::bytesOf(data, size), settings);
    rv::Settings read = settings;
    static QPlainTextEdit textArea;
    textArea.setPlainText(read.schedule.prefsTuningScriptPath);
    read.schedule.prefsTuningScriptPath = textArea.toPlainText();
    window.loadSettings(settings);
    window.storeSettings(settings, {});
    if (fuzz::reportDifferences(read, settings) > 0)
        std::abort();
    return 0;
}
