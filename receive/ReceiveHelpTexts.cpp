/*
 * Keeps the receive window's help texts as a fixed table of control object names paired with
 * one-line texts. It looks a text up by name. all() builds the table once and hands out the same
 * table on every call. forControl scans that table for a name equal in content to the one asked
 * for. When no row has that name, it returns an empty text.
 */
#include "receive/ReceiveHelpTexts.h"

#include <QByteArrayView>

#include <algorithm>

namespace rv {

const std::vector<std::pair<const char *, const char *>> &ReceiveHelpTexts::all()
{
    // A function-local static is built on the first call only, and C++ makes that first build
    // thread-safe. Each first member must equal a control's object name exactly, or that control
    // shows no tooltip.
    static const std::vector<std::pair<const char *, const char *>> texts = {
        {"soundInputPopup", "Audio input device"},
        {"inputGainSlider", "Input audio gain, has no effect with some audio devices"},
        {"inputLevelBar", "Input audio level"},
        {"faxImageCanvas", "Received Image"},
        {"spectrumCanvas", "Input audio spectrum, right click to change colors"},
        {"slantLabel", "Current slant value"},
        {"slantRightLittleButton", "Adjust slant a little to the right"},
        {"slantRightButton", "Adjust slant to the right"},
        {"slantRightLotButton", "Adjust slant a lot to the right"},
        {"slantLeftLittleButton", "Adjust slant a little to the left"},
        {"slantLeftButton", "Adjust slant to the left"},
        {"slantLeftLotButton", "Adjust slant a lot to the left"},
        {"offsetLabel", "Current offset value"},
        {"shiftRightLittleButton", "Shift image a little to the right"},
        {"shiftRightButton", "Shift image to the right"},
        {"shiftRightLotButton", "Shift image a lot to the right"},
        {"shiftLeftLittleButton", "Shift image a little to the left"},
        {"shiftLeftButton", "Shift image to the left"},
        {"shiftLeftLotButton", "Shift image a lot to the left"},
        {"zoomOutButton", "Zoom Out"},
        {"zoomInButton", "Zoom in"},
        {"clearButton", "Clear received image"},
        {"modePopup", "Select mode - greyscale, B&W or APT Satellite"},
        {"iocPopup", "Select the IOC"},
        {"autoSaveBox", "Automatically save images when end of fax tone received"},
        {"autoModeBox", "Automatically start/stop reception based on control tones"},
        {"invertBox", "Invert fax grayscale"},
        {"saveFormatPopup", "Format of saved images"},
        {"saveButton", "Save received image"},
        {"freeRunBox", "Continuously decode"},
        {"startButton", "Manual receive start"},
        {"stopButton", "Manual receive stop"},
        {"slantResetButton", "Reset slant to zero"},
        {"offsetResetButton", "Reset offset to zero"},
        {"lpmPopup", "Lines per minute, usually 120"},
        {"rotationPopup", "Rotate image"},
        {"scheduleButton", "Open the schedule window"},
        {"rangeCorrectionBox", "Enable delay correction based on range for satellite mode"},
        {"zoomResetButton", "Zoom Reset"},
        {"frequencyField", "Tuned frequency, added to saved image filename, set by sked window or manually"},
        {"clearFrequencyButton", "Clear tuned frequency field"},
    };
    // The reference stays valid for the rest of the program, because the table is static.
    return texts;
}

QString ReceiveHelpTexts::forControl(const char *controlName)
{
    const auto &texts = all();
    // The search is linear and the first matching row wins, so a name listed twice only ever
    // yields its earlier text.
    const auto found = std::find_if(texts.begin(), texts.end(), [controlName](const auto &entry) {
        // QByteArrayView compares the characters, not the pointers. A name held in any buffer
        // therefore matches the table's literal.
        return QByteArrayView(entry.first) == QByteArrayView(controlName);
    });
    // The texts are decoded as UTF-8, which keeps characters such as the ampersand in "B&W" as
    // written.
    return found == texts.end() ? QString() : QString::fromUtf8(found->second);
}

} // namespace rv
