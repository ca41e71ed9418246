/*
 * Resize events of the container drive every locked control. The constructor watches the
 * container's events, and each resize measures how far the container grew since the last size it
 * saw. followAxis then moves or stretches each control's current frame along both axes. Controls
 * are held by QPointer, so one that has been destroyed is skipped.
 */
#include "base/EdgeLocks.h"

#include <QResizeEvent>
#include <QWidget>

namespace rv {

namespace {
// The span [start, start + length) after the container grew by `delta`
// along the axis whose near and far edges are `nearLocked` and `farLocked`.
void followAxis(int &start, int &length, int delta, bool nearLocked, bool farLocked)
{
    // With no locked far edge the frame stays as it is. If the container grows 50 wide, a control
    // locked left and right gets 50 wider, and one locked right only moves 50 right.
    if (!farLocked)
        return;
    if (nearLocked)
        length += delta;
    else
        start += delta;
}
} // namespace

EdgeLocks::EdgeLocks(QWidget *container, QSize designSize) : QObject(container), m_size(designSize)
{
    container->installEventFilter(this);
}

void EdgeLocks::lock(QWidget *control, Edges edges)
{
    m_locked.append({control, edges});
}

bool EdgeLocks::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == QEvent::Resize)
        follow(static_cast<QResizeEvent *>(event)->size());
    return false;
}

void EdgeLocks::follow(QSize containerSize)
{
    // The size is stored before the null check, so the next resize measures from this one; a
    // shrink gives a negative delta.
    const QSize delta = containerSize - m_size;
    m_size = containerSize;
    if (delta.isNull())
        return;
    for (const Locked &locked : std::as_const(m_locked)) {
        if (!locked.control)
            continue;
        QRect frame = locked.control->geometry();
        int x = frame.x(), y = frame.y(), width = frame.width(), height = frame.height();
        followAxis(x, width, delta.width(), locked.edges & Left, locked.edges & Right);
        followAxis(y, height, delta.height(), locked.edges & Top, locked.edges & Bottom);
        locked.control->setGeometry(x, y, width, height);
    }
}

} // namespace rv
