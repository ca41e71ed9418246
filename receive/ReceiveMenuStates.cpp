#include "receive/ReceiveMenuStates.h"

#include "base/settings/SettingsTable.h"

namespace rv {

ReceiveMenuStates ReceiveMenuStates::from(const ReceiveSettings &settings, bool decodingAudioFile,
                                          bool viewingSwitchedOn, qsizetype savedImageCount)
{
    const bool viewingSavedImages = savedImageCount > 0;
    ReceiveMenuStates states;
    states.checkMarks = {
        {QStringLiteral("ControlAuto"), FlagRule::isOn(settings.autoMode)},
        {QStringLiteral("ControlAutoSave"), FlagRule::isOn(settings.autoSave)},
        {QStringLiteral("ControlFreeRun"), FlagRule::isOn(settings.freeRun)},
        {QStringLiteral("ControlInvert"), FlagRule::isOn(settings.invertFax)},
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
