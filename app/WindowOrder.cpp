/*
 * Keeps the order in which the application's windows were last activated, through an
 * application-wide event filter, and lists the visible top-level windows from it, those never
 * activated last; also gives the cascade edge for tiling.
 */
#include "app/WindowOrder.h"

#include <QApplication>
#include <QEvent>

namespace rv {

namespace {

bool isOpenWindow(const QWidget *widget)
{
    return widget && widget->isVisible() && widget->windowType() == Qt::Window;
}

} // namespace

WindowOrder::WindowOrder()
{
    qApp->installEventFilter(this);
}

QList<QWidget *> WindowOrder::frontToBack() const
{
    QList<QWidget *> windows;
    for (const QPointer<QWidget> &window : m_activated)
        if (isOpenWindow(window))
            windows.append(window);
    for (QWidget *window : QApplication::topLevelWidgets())
        if (isOpenWindow(window) && !windows.contains(window))
            windows.append(window);
    return windows;
}

bool WindowOrder::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::WindowActivate && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->isWindow()) {
            // Drops entries whose window is gone and any earlier entry for this window, so each
            // window appears once, at its newest place.
            m_activated.removeIf([widget](const QPointer<QWidget> &known) { return !known || known == widget; });
            m_activated.prepend(widget);
        }
    }
    return QObject::eventFilter(watched, event);
}

int tiledEdge(int position)
{
    return 400 - 30 * position;
}

} // namespace rv
