#include "reception/OpenStep.h"

namespace rv {

namespace {
int rowOrFirst(int64_t value, int rows)
{
    return value >= 0 && value < rows ? int(value) : 0;
}
} // namespace

QRect OpenStep::restoredFrame(const QRect &layout, const WindowSettings &s, const ScreenLayout &screens)
{
    QRect frame = layout;
    if (s.windowDisplayPositionX >= 0)
        frame.moveLeft(int(s.windowDisplayPositionX));
    if (s.windowDisplayPositionY >= 90)
        frame.moveTop(int(s.windowDisplayPositionY));
    if (s.windowDisplayPositionWidth >= 876)
        frame.setWidth(int(s.windowDisplayPositionWidth));
    if (s.windowDisplayPositionHeight >= 710)
        frame.setHeight(int(s.windowDisplayPositionHeight));
    return onAScreen(frame, screens);
}

StoredControlValues OpenStep::controlValues(const Settings &s)
{
    StoredControlValues v;
    v.modeRow = rowOrFirst(s.receive.prefsFaxType, 3);
    v.invert = s.receive.prefsFaxInvert != 0;
    v.iocRow = s.receive.prefsFaxIOC == 576 ? 1 : 0;
    v.autoMode = s.receive.prefsFaxAuto != 0;
    v.autoSave = s.receive.prefsFaxAutoSave == 1;
    v.freeRun = s.receive.prefsFreeRun == 1;
    v.lpmRow = s.receive.prefsLPM == 60 ? 0 : 1;
    v.rangeCorrection = s.satellite.prefsRangeCorrection == 1;
    v.saveFormatRow = rowOrFirst(s.saving.prefsSaveFormat, 2);
    return v;
}

QString OpenStep::missingSaveFolderText()
{
    return QStringLiteral(
        "Please set the Image Save Directory (under the File menu) so you can save your decoded images");
}

} // namespace rv
