#pragma once

#include <QObject>
#include <QString>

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
