#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QMenu>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

#include <stdexcept>
#include <string>

// The control (or timer) that a window's form names `name`, for a test to
// drive and read as the user does. A window's widgets are its own: tests reach
// them by their names, never through the window's fields. Throws, failing the
// test, when the window has no such control.
template <class Control> Control *control(const QObject &window, const char *name)
{
    if (auto *found = window.findChild<Control *>(QString::fromLatin1(name)))
        return found;
    throw std::runtime_error(std::string("the window has no control named ") + name);
}

// Lets a window's named timer run out once, without waiting for it.
inline void runOut(const QObject &window, const char *timerName)
{
    QMetaObject::invokeMethod(control<QTimer>(window, timerName), "timeout");
}

// Turns the wheel over a window's named control: its handler sees `steps`
// (positive towards the user and to the right), as a touchpad gives them.
inline void turnWheel(const QObject &window, const char *name, QPoint steps, QPoint at = {5, 5})
{
    QWidget *target = control<QWidget>(window, name);
    QWheelEvent wheel(at, target->mapToGlobal(at), -steps, -steps * 8, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(target, &wheel);
}

// Right-clicks a window's named list at `position` of its viewport, as the
// user does: the menu that pops up, or nullptr when none does.
inline QMenu *rightClickList(const QObject &window, const char *name, QPoint position)
{
    emit control<QAbstractItemView>(window, name)->customContextMenuRequested(position);
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}
