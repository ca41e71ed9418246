/*
 * Rebuilds the audio input popup's streaming rows to match the number of virtual receivers the
 * radio program reports. The current choice is kept by its text.
 */
#include "reception/VirtualReceiverRows.h"

#include "reception/SoundInputRows.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace rv {

namespace {
// Whether the popup's streaming rows are those of `count` virtual receivers.
bool showsReceivers(const QComboBox &inputs, int64_t count)
{
    // next must equal each streaming row's receiver number in turn. Receivers 0, 1, 2 in that
    // order match a count of 3; any other numbering or row count does not.
    int64_t next = 0;
    for (int row = 0; row < inputs.count(); ++row)
        if (SoundInputRows::isStreamingRow(inputs, row) && SoundInputRows::virtualReceiver(inputs, row) != next++)
            return false;
    return next == count;
}
} // namespace

void replaceStreamingRows(QComboBox &inputs, int64_t count)
{
    if (showsReceivers(inputs, count))
        return;
    const QString chosen = inputs.currentText();
    const bool hadChoice = inputs.currentIndex() >= 0;
    {
        // With signals blocked, removing and re-adding rows sends no change event. A same-text row
        // is chosen again silently, and a popup that had no choice keeps none.
        const QSignalBlocker quiet(inputs);
        SoundInputRows::removeStreamingRows(inputs);
        for (int64_t i = 0; i < count; ++i)
            SoundInputRows::addNumberedStreamingRow(inputs, i);
        const int sameRow = inputs.findText(chosen);
        if (sameRow >= 0 || !hadChoice) {
            inputs.setCurrentIndex(sameRow);
            return;
        }
        inputs.setCurrentIndex(-1);
    }
    // The blocker has ended here, so moving from -1 to row 0 sends the change event that makes the
    // input follow the popup.
    if (inputs.count() > 0)
        inputs.setCurrentIndex(0);
}

} // namespace rv
