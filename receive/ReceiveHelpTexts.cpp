#include "receive/ReceiveHelpTexts.h"

#include <QByteArrayView>

#include <algorithm>

namespace rv {

const std::vector<std::pair<const char *, const char *>> &ReceiveHelpTexts::all()
{
    static const std::vector<std::pair<const char *, const char *>> texts = {
        {"SoundInputPopupMenu", "Audio input device"},
        {"InputGainSlider", "Input audio gain, has no effect with some audio devices"},
        {"VolumeProgressBar", "Input audio level"},
        {"FaxImageCanvas", "Received Image"},
        {"SpectrumCanvas", "Input audio spectrum, right click to change colors"},
        {"LabelSlant", "Current slant value"},
        {"PushButton1", "Adjust slant a little to the right"},
        {"PushButton2", "Adjust slant to the right"},
        {"PushButton3", "Adjust slant a lot to the right"},
        {"PushButton4", "Adjust slant a little to the left"},
        {"PushButton5", "Adjust slant to the left"},
        {"PushButton6", "Adjust slant a lot to the left"},
        {"LabelOffset", "Current offset value"},
        {"PushButton7", "Shift image a little to the right"},
        {"PushButton8", "Shift image to the right"},
        {"PushButton9", "Shift image a lot to the right"},
        {"PushButton10", "Shift image a little to the left"},
        {"PushButton11", "Shift image to the left"},
        {"PushButton12", "Shift image a lot to the left"},
        {"PushButtonZoomOut", "Zoom Out"},
        {"PushButtonZoomIn", "Zoom in"},
        {"PushButtonClear", "Clear received image"},
        {"PopupMenuMode", "Select mode - greyscale, B&W or APT Satellite"},
        {"PopupMenuIOC", "Select the IOC"},
        {"CheckBoxAutoSave", "Automatically save images when end of fax tone received"},
        {"CheckBoxAutoMode", "Automatically start/stop reception based on control tones"},
        {"CheckBoxInvert", "Invert fax grayscale"},
        {"SaveFormatPopupMenu", "Format of saved images"},
        {"PushButtonSave", "Save received image"},
        {"CheckBoxFreeRun", "Continuously decode"},
        {"PushButtonStart", "Manual receive start"},
        {"PushButtonStop", "Manual receive stop"},
        {"PushButton13", "Reset slant to zero"},
        {"PushButton14", "Reset offset to zero"},
        {"PopupMenuLPM", "Lines per minute, usually 120"},
        {"PopupMenuRotation", "Rotate image"},
        {"PushButtonSked", "Open the schedule window"},
        {"CheckBoxRangeCorrection", "Enable delay correction based on range for satellite mode"},
        {"PushButtonZoomReset", "Zoom Reset"},
        {"TextFieldFrequency", "Tuned frequency, added to saved image filename, set by sked window or manually"},
        {"PushButtonVoid", "Clear tuned frequency field"},
    };
    return texts;
}

QString ReceiveHelpTexts::forControl(const char *controlName)
{
    const auto &texts = all();
    const auto found = std::find_if(texts.begin(), texts.end(), [controlName](const auto &entry) {
        return QByteArrayView(entry.first) == QByteArrayView(controlName);
    });
    return found == texts.end() ? QString() : QString::fromUtf8(found->second);
}

} // namespace rv
