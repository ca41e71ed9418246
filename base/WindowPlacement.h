#pragma once

#include "base/settings/WindowSettings.h"

#include <QObject>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <optional>
#include <vector>

class QWidget;

namespace rv {

// A window's frame: left and top edge of its content area in global screen
// coordinates, and its width and height.
struct WindowFrame {
    int64_t left = 0;
    int64_t top = 0;
    int64_t width = 0;
    int64_t height = 0;
};

// What restoring a saved frame does: either nothing was saved (width or
// height 0), so the window keeps its frame and that frame is stored, or the
// fields that are present are applied and the others keep their values.
struct FrameRestore {
    bool nothingSaved = false;
    std::optional<int64_t> left;
    std::optional<int64_t> top;
    std::optional<int64_t> width;
    std::optional<int64_t> height;
};

// The restore rule: a saved frame whose top-left corner lies more than 100
// pixels beyond the bounds of all screens (which always take in the origin) is
// dropped whole; otherwise its left is applied, its top from 40 on, and its
// width and height above 100.
FrameRestore restoreFromSaved(const WindowFrame &saved, const std::vector<QRect> &screens);

// The screens of the desktop, by the area windows may take on each (without
// panels and docks), and the primary one among them.
struct ScreenLayout {
    std::vector<QRect> screens;
    QRect primary;

    // The screens of this desktop now.
    static ScreenLayout current();
};

// Where a window with this frame opens: within the available area of one
// screen. A frame of which a grip (100 by 40 pixels, or the whole of a smaller
// frame) lies on some screen stays on the screen that holds most of it, moved
// inside it and made no larger than it; a frame on no screen, as when the
// screen it was on has been removed, goes near the primary screen's top-left
// corner (room for the title bar left), no larger than that screen. Neither
// makes it smaller than `smallest`, where a window can be no smaller.
QRect onAScreen(const QRect &frame, const ScreenLayout &layout, QSize smallest = {});

// Places a window, its frame and title bar included, within a screen by
// onAScreen. Where the window system has not told the frame yet, a title bar
// of 40 pixels is assumed above the window.
void keepOnScreen(QWidget &window, const ScreenLayout &layout);

// Installed once on the application, it keeps every window of the program
// within a screen: each window and dialog is placed by keepOnScreen as it is
// shown, and again once the window system has told its frame.
class WindowsOnScreen : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The placement memory of one of the secondary windows (window number 0 to
// 4): when the window opens it goes back to its saved frame and its open flag
// is set; once restored, every move and resize records its frame; a close that
// is not part of quitting clears the open flag.
//
// A window keeps one as a member and calls openStep from its open step and
// closeStep from its close step; moves and resizes are seen by the
// placement itself.
class WindowPlacement : public QObject {
    Q_OBJECT
public:
    WindowPlacement(QWidget *window, int windowNumber, WindowSettings &settings);

    void openStep();
    void closeStep(bool quitting);
    void restoreSavedFrame();
    bool didSetOurPositionFromSaved() const { return m_restored; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    WindowFrame currentFrame() const;
    void record(const WindowFrame &frame);

    QWidget *m_window;
    int m_number;
    WindowSettings &m_state;
    bool m_restored = false;
};

} // namespace rv
