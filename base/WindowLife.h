#pragma once

#include "base/WindowPlacement.h"

#include <QObject>

#include <functional>
#include <memory>

class QWidget;

namespace rv {

// The life of one of the program's windows once it is made. Every close, by
// the user or as the program quits, runs the window's close step (guarded and
// observed as the handler "closeStep"), told whether the program is quitting;
// the window then closes, even when the step failed. A secondary window of the
// placement memory (window number 0 to 4) has its place kept as well
// (WindowPlacement): `opened`, from its open step, takes it back to its saved
// frame, kept on a screen, and sets its open flag; from then on every move and
// resize stores its frame; a close that is not part of quitting clears the
// open flag.
//
// A window keeps one as a member and calls `opened` from its open step; the
// close reaches it without the window's help.
class WindowLife : public QObject {
public:
    using Quitting = std::function<bool()>;               // never quitting when empty
    using CloseStep = std::function<void(bool quitting)>; // nothing to do when empty

    WindowLife(QWidget *window, Quitting quitting, CloseStep closeStep);
    // A secondary window of the placement memory.
    WindowLife(QWidget *window, Quitting quitting, CloseStep closeStep, int windowNumber, WindowSettings &settings);
    ~WindowLife() override;

    // Back to the saved frame and the open flag set (nothing for a window
    // that keeps no place).
    void opened();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    Quitting m_quitting;
    CloseStep m_closeStep;
    std::unique_ptr<WindowPlacement> m_placement;
};

} // namespace rv
