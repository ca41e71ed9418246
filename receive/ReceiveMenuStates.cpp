#include "receive/ReceiveMenuStates.h"

#include "base/settings/SettingsTable.h"

namespace rv {

ReceiveMenuStates ReceiveMenuStates::from(const ReceiveSettings &settings, bool decodingAudioFile,
                                          bool viewingSwitchedOn, qsizetype savedImageCount)
{
    const bool viewingSavedImages = savedImageCount > 0;
    ReceiveMenuStates states;
    states.checkMarks = {
        {QStringLiteral("ControlAuto"), settings.autoMode},
        {QStringLiteral("ControlAutoSave"), settings.autoSave},
        {QStringLiteral("ControlFreeRun"), settings.freeRun},
        {QStringLiteral("ControlInvert"), settings.invertFax},
        {QStringLiteral("EditViewSavedImages"), viewingSwitchedOn},
    };
    states.enabled = {
        {QStringLiteral("FileDecodeAudioFile"), !decodingAudioFile},
        {QStringLiteral("FileStopDecodingAudioFile"), decodingAudioFile},
        {QStringLiteral("EditViewNextSavedImage"), viewingSavedImages},
        {QStringLiteral("EditViewPreviousSavedImage"), viewingSavedImages},
    };
    return states;
}

} // namespace rv
