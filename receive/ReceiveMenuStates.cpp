/*
 * Derives the receive window's menu check marks and enabled states from the stored settings and
 * the window's activity. It produces two lists of item name and flag for the window to apply.
 */
#include "receive/ReceiveMenuStates.h"

#include "base/settings/SettingsTable.h"

namespace rv {

ReceiveMenuStates ReceiveMenuStates::from(const ReceiveSettings &settings, const Activity &activity)
{
    // Next and Previous follow the count of images found, not the View Saved Images switch itself.
    const bool viewingSavedImages = activity.savedImageCount > 0;
    ReceiveMenuStates states;
    states.checkMarks = {
        {QStringLiteral("ControlAuto"), settings.autoMode},
        {QStringLiteral("ControlAutoSave"), settings.autoSave},
        {QStringLiteral("ControlFreeRun"), settings.freeRun},
        {QStringLiteral("ControlInvert"), settings.invertFax},
        {QStringLiteral("EditViewSavedImages"), activity.viewingSwitchedOn},
    };
    states.enabled = {
        {QStringLiteral("FileDecodeAudioFile"), !activity.decodingAudioFile},
        {QStringLiteral("FileStopDecodingAudioFile"), activity.decodingAudioFile},
        {QStringLiteral("ControlListSoundDevices"), !activity.listingSoundDevices},
        {QStringLiteral("EditViewNextSavedImage"), viewingSavedImages},
        {QStringLiteral("EditViewPreviousSavedImage"), viewingSavedImages},
    };
    return states;
}

} // namespace rv
