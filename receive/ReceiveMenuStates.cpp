#include "receive/ReceiveMenuStates.h"

#include "receive/FaxAdjustments.h"

namespace rv {

ReceiveMenuStates ReceiveMenuStates::from(const ReceiveSettings &settings, bool decodingAudioFile,
                                          qsizetype savedImageCount)
{
    const bool viewingSavedImages = savedImageCount > 0;
    ReceiveMenuStates states;
    states.checkMarks = {
        {QStringLiteral("ControlAuto"), FaxAdjustments::ticksBox(settings.prefsFaxAuto)},
        {QStringLiteral("ControlAutoSave"), FaxAdjustments::ticksBox(settings.prefsFaxAutoSave)},
        {QStringLiteral("ControlFreeRun"), FaxAdjustments::ticksBox(settings.prefsFreeRun)},
        {QStringLiteral("ControlInvert"), FaxAdjustments::ticksBox(settings.prefsFaxInvert)},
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
