#include "reception/VirtualReceiverRows.h"

#include "reception/SoundInputRows.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace rv {

void replaceStreamingRows(QComboBox &inputs, int64_t count)
{
    const QString chosen = inputs.currentText();
    const bool hadChoice = inputs.currentIndex() >= 0;
    {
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
    if (inputs.count() > 0)
        inputs.setCurrentIndex(0);
}

} // namespace rv
