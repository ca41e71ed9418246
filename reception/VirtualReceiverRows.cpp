#include "reception/VirtualReceiverRows.h"

#include "reception/OpenStep.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace rv {

void replaceStreamingRows(QComboBox &inputs, int64_t count)
{
    const QString chosen = inputs.currentText();
    const bool hadChoice = inputs.currentIndex() >= 0;
    {
        const QSignalBlocker quiet(inputs);
        for (int row = inputs.count() - 1; row >= 0; --row) {
            if (OpenStep::isStreamingChoice(inputs.itemText(row)))
                inputs.removeItem(row);
        }
        for (int64_t i = 0; i < count; ++i)
            inputs.addItem(QStringLiteral("Streaming %1").arg(i));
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
