/*
 * Restores the receive window's frame over a default layout, taking each stored edge or size only
 * when it meets its minimum, then keeps the frame on a screen through onAScreen.
 */
#include "reception/OpenStep.h"

namespace rv {

QRect OpenStep::restoredFrame(const QRect &layout, const WindowSettings &s, const ScreenLayout &screens)
{
    QRect frame = layout;
    if (s.receiveWindowLeft >= 0)
        frame.moveLeft(int(s.receiveWindowLeft));
    if (s.receiveWindowTop >= 90)
        frame.moveTop(int(s.receiveWindowTop));
    if (s.receiveWindowWidth >= 876)
        frame.setWidth(int(s.receiveWindowWidth));
    if (s.receiveWindowHeight >= 710)
        frame.setHeight(int(s.receiveWindowHeight));
    return onAScreen(frame, screens);
}

} // namespace rv
