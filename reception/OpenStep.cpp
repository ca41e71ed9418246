#include "reception/OpenStep.h"

namespace rv {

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

QString OpenStep::missingSaveFolderText()
{
    return QStringLiteral(
        "Please set the Image Save Directory (under the File menu) so you can save your decoded images");
}

} // namespace rv
