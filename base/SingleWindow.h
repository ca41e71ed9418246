#pragma once

#include "base/Handler.h"

#include <QPointer>
#include <QWidget>

#include <utility>

namespace rv {

// The tag every single-instance window's constructor requires, so that a
// window is only ever made through its accessor.
struct WindowCreation {
    explicit WindowCreation() = default;
};

template <class W> QPointer<W> &singleWindowSlot()
{
    static QPointer<W> instance;
    return instance;
}

// The single instance of window class W: the first reference creates the
// window (from `arguments`, what the window needs of the program) and
// registers it before its open step (W::openStep) runs, guarded, so an open
// step that refers to its own window reaches it; after the window has closed (it
// deletes itself on close) the next reference creates a new one.
template <class W, class... Arguments> W &singleWindow(Arguments &&...arguments)
{
    QPointer<W> &instance = singleWindowSlot<W>();
    if (!instance) {
        auto *window = new W(WindowCreation{}, std::forward<Arguments>(arguments)...);
        window->setAttribute(Qt::WA_DeleteOnClose);
        instance = window;
        runGuarded(window, handler<&W::openStep>);
    }
    return *instance;
}

// The instance of W if one exists, without creating it.
template <class W> W *existingWindow()
{
    return singleWindowSlot<W>().data();
}

} // namespace rv
