/*
 * Keeps windows within the screens' available areas, and remembers the frames of the numbered
 * secondary windows in WindowSettings. restoreFromSaved decides which saved fields to trust by
 * comparing them with the full screen geometries, and onAScreen then pulls the resulting frame
 * onto one screen's available area. WindowsOnScreen applies onAScreen through keepOnScreen each
 * time a window is shown. WindowPlacement reads and writes the per-number arrays of the settings
 * it refers to, and records moves and resizes only after restoreSavedFrame has run.
 */
#include "base/WindowPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace rv {

namespace {

constexpr int64_t kOffScreenMargin = 100;
constexpr int64_t kLowestTop = 40;
constexpr int64_t kSmallestSide = 101;

// The bounds of all screens, always taking in the origin.
struct ScreenBounds {
    // Starting at zero is what makes the bounds take in the origin; with no screens at all, the
    // bounds are the origin point.
    int64_t minLeft = 0, minTop = 0, maxRight = 0, maxBottom = 0;
};

ScreenBounds screensBounds(const std::vector<QRect> &screens)
{
    ScreenBounds bounds;
    for (const QRect &screen : screens) {
        bounds.minLeft = std::min<int64_t>(bounds.minLeft, screen.left());
        bounds.minTop = std::min<int64_t>(bounds.minTop, screen.top());
        // Added in 64 bits so that left plus width cannot overflow int; the sum is the first
        // column past the screen, one more than QRect::right.
        bounds.maxRight = std::max<int64_t>(bounds.maxRight, int64_t(screen.left()) + screen.width());
        bounds.maxBottom = std::max<int64_t>(bounds.maxBottom, int64_t(screen.top()) + screen.height());
    }
    return bounds;
}

std::vector<QRect> screenRects()
{
    std::vector<QRect> rects;
    for (const QScreen *screen : QGuiApplication::screens())
        rects.push_back(screen->geometry());
    return rects;
}

constexpr int kGripWidth = 100;
constexpr int kGripHeight = 40;
// Room for the title bar above a frame placed at a screen's corner.
constexpr int kTitleRoom = 40;

// The screen a frame is on: of those a grip of it lies on, the one that holds most of it.
const QRect *screenHolding(const QRect &frame, const std::vector<QRect> &screens)
{
    // A frame narrower or shorter than the grip must then lie on the screen across its whole width
    // or height.
    const int gripWidth = std::min(kGripWidth, frame.width());
    const int gripHeight = std::min(kGripHeight, frame.height());
    const QRect *holding = nullptr;
    int64_t mostShared = -1;
    for (const QRect &screen : screens) {
        const QRect shared = screen.intersected(frame);
        const int64_t area = int64_t(shared.width()) * shared.height();
        if (shared.width() >= gripWidth && shared.height() >= gripHeight && area > mostShared) {
            holding = &screen;
            mostShared = area;
        }
    }
    return holding;
}

// The frame moved into the area and made no larger than it, nor smaller than `smallest`.
QRect inside(const QRect &area, const QRect &frame, QSize smallest)
{
    // Example: area (0,0) 1920x1080, frame at (1800,50) of size 400x300; the size stays 400x300,
    // left = max(0, min(1800, 1920-400)) = 1520 and top = max(0, min(50, 780)) = 50. Because
    // `smallest` is applied last, the size can exceed the area; the left and top edges still stay
    // inside it.
    const QSize size = frame.size().boundedTo(area.size()).expandedTo(smallest);
    const int left = std::max(area.left(), std::min(frame.left(), area.left() + area.width() - size.width()));
    const int top = std::max(area.top(), std::min(frame.top(), area.top() + area.height() - size.height()));
    return QRect(QPoint(left, top), size);
}

QMargins frameMargins(const QWidget &window)
{
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    const QMargins margins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                           outer.bottom() - inner.bottom());
    // Zero margins on a window that has a frame mean the window system has not reported its frame
    // yet, so a 40-pixel title bar is assumed above the window; a frameless window keeps zero
    // margins.
    if (margins.isNull() && !window.windowFlags().testFlag(Qt::FramelessWindowHint))
        return QMargins(0, kTitleRoom, 0, 0);
    return margins;
}

} // namespace

ScreenLayout ScreenLayout::current()
{
    ScreenLayout layout;
    for (const QScreen *screen : QGuiApplication::screens())
        layout.screens.push_back(screen->availableGeometry());
    if (const QScreen *primary = QGuiApplication::primaryScreen())
        layout.primary = primary->availableGeometry();
    return layout;
}

QRect onAScreen(const QRect &frame, const ScreenLayout &layout, QSize smallest)
{
    if (const QRect *screen = screenHolding(frame, layout.screens))
        return inside(*screen, frame, smallest);
    if (layout.primary.isEmpty())
        return frame;
    // Example: a primary area of (0,0) 1920x1040 leaves room from (40,40) of 1880x1000, so an
    // 800x600 frame lands at (40,40) at its full size.
    const QRect room = layout.primary.adjusted(kTitleRoom, kTitleRoom, 0, 0);
    return QRect(room.topLeft(), frame.size().boundedTo(room.size()).expandedTo(smallest));
}

void keepOnScreen(QWidget &window, const ScreenLayout &layout)
{
    const QMargins margins = frameMargins(window);
    const QRect inner = window.geometry();
    const QSize smallest = window.minimumSize().grownBy(margins);
    // The margins are added before placing and removed afterwards, so the title bar and borders
    // also stay on a screen while setGeometry gets the inner rectangle; the minimum size is grown
    // by the same margins to match.
    const QRect placed = onAScreen(inner.marginsAdded(margins), layout, smallest).marginsRemoved(margins);
    if (placed != inner)
        window.setGeometry(placed);
}

bool WindowsOnScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        const Qt::WindowType type = widget->windowType();
        if (widget->isWindow() && (type == Qt::Window || type == Qt::Dialog)) {
            keepOnScreen(*widget, ScreenLayout::current());
            // Again once the window system has had a turn to tell the frame.
            QTimer::singleShot(0, widget, [widget] { keepOnScreen(*widget, ScreenLayout::current()); });
        }
    }
    return QObject::eventFilter(watched, event);
}

FrameRestore restoreFromSaved(const WindowFrame &saved, const std::vector<QRect> &screens)
{
    FrameRestore restore;
    if (saved.width == 0 || saved.height == 0) {
        restore.nothingSaved = true;
        return restore;
    }
    const ScreenBounds bounds = screensBounds(screens);
    // Example: a single 1920x1080 screen at the origin; a saved left of 1850 is past 1920-100 and
    // drops the whole frame, while a left of -90 is kept.
    const bool offScreen = saved.left > bounds.maxRight - kOffScreenMargin ||
        saved.left < bounds.minLeft - kOffScreenMargin || saved.top > bounds.maxBottom - kOffScreenMargin ||
        saved.top < bounds.minTop - kOffScreenMargin;
    if (offScreen)
        return restore;
    restore.left = saved.left;
    // A top under 40 and a side of 100 or less are ignored field by field, and each falls back to
    // the window's current value.
    if (saved.top >= kLowestTop)
        restore.top = saved.top;
    if (saved.width >= kSmallestSide)
        restore.width = saved.width;
    if (saved.height >= kSmallestSide)
        restore.height = saved.height;
    return restore;
}

WindowPlacement::WindowPlacement(QWidget *window, int windowNumber, WindowSettings &settings)
    : QObject(window), m_window(window), m_number(windowNumber), m_state(settings)
{
    window->installEventFilter(this);
}

void WindowPlacement::openStep()
{
    restoreSavedFrame();
    m_state.windowWasOpen[m_number] = true;
}

void WindowPlacement::closeStep(bool quitting)
{
    // A close that is part of quitting leaves the flag set, so the flag still says the window was
    // open when the program quit.
    if (!quitting)
        m_state.windowWasOpen[m_number] = false;
}

void WindowPlacement::restoreSavedFrame()
{
    const WindowFrame saved{m_state.windowLeft[m_number], m_state.windowTop[m_number], m_state.windowWidth[m_number],
                            m_state.windowHeight[m_number]};
    const FrameRestore restore = restoreFromSaved(saved, screenRects());
    if (restore.nothingSaved) {
        record(currentFrame());
    } else {
        const WindowFrame current = currentFrame();
        const QRect restored(int(restore.left.value_or(current.left)), int(restore.top.value_or(current.top)),
                             int(restore.width.value_or(current.width)), int(restore.height.value_or(current.height)));
        // onAScreen gets the available areas here, not the full geometries that restoreFromSaved
        // checked, and no smallest size.
        m_window->setGeometry(onAScreen(restored, ScreenLayout::current()));
    }
    // Recording starts only from here: until the first restore, eventFilter ignores moves and
    // resizes, so the window's initial geometry cannot overwrite the saved frame before it is
    // read.
    m_restored = true;
}

WindowFrame WindowPlacement::currentFrame() const
{
    const QRect frame = m_window->geometry();
    return {frame.x(), frame.y(), frame.width(), frame.height()};
}

void WindowPlacement::record(const WindowFrame &frame)
{
    m_state.windowWidth[m_number] = frame.width;
    m_state.windowHeight[m_number] = frame.height;
    m_state.windowLeft[m_number] = frame.left;
    m_state.windowTop[m_number] = frame.top;
}

bool WindowPlacement::eventFilter(QObject *watched, QEvent *event)
{
    // Each move or resize after the restore overwrites all four saved values with the current
    // geometry.
    if (watched == m_window && m_restored && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        record(currentFrame());
    return QObject::eventFilter(watched, event);
}

} // namespace rv
