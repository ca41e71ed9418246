#pragma once

#include "base/EdgeLocks.h"
#include "base/Handler.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <variant>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPainter;
class QProgressBar;
class QPushButton;
class QScrollBar;
class QSlider;
class QTimer;

namespace rv {

class Canvas;
class ReceiveWindow;

// One row of the receive window's control table (ReceiveControlTable.cpp)
// and what it is made of. The window makes each control from its row: the
// widget of its kind with its design values, object name, frame, edge locks,
// help text (its tooltip) and spoken name, the member that keeps it where
// the window's code uses it, and the handlers its events run. The tab order
// follows the frames in reading order.

enum class ReceiveControlKind {
    PopupMenu,
    Slider,
    ProgressBar,
    Timer,
    Canvas,
    Label,
    PushButton,
    CheckBox,
    VerticalScrollBar,
    HorizontalScrollBar,
    TextField,
};

// Value range of a slider, scroll bar or level meter; the arrow step is 1.
struct ControlRange {
    int minimum = 0;
    int maximum = 0;
    int value = 0;
    int pageStep = 0;
};

struct DesignValues {
    QString text;     // caption of a button or check box, text of a label
    QStringList rows; // rows of a popup menu, row 0 selected
    ControlRange range;
    Qt::Alignment alignment = Qt::AlignLeft; // of a label's text
    bool opaque = false;                     // a label that fills its background
    int periodMs = 0;                        // of a timer, which runs from its creation
};

// The window's member that keeps the control, for controls its code uses.
using KeptControl =
    std::variant<std::monostate, QComboBox * ReceiveWindow::*, QSlider * ReceiveWindow::*,
                 QProgressBar * ReceiveWindow::*, QTimer * ReceiveWindow::*, Canvas * ReceiveWindow::*,
                 QLabel * ReceiveWindow::*, QPushButton * ReceiveWindow::*, QCheckBox * ReceiveWindow::*,
                 QScrollBar * ReceiveWindow::*, QLineEdit * ReceiveWindow::*>;

constexpr EdgeLocks::Edges kLockedLeftTop = EdgeLocks::Left | EdgeLocks::Top;

struct ReceiveControl {
    const char *name; // its object name
    ReceiveControlKind kind;
    QRect frame = {}; // in the content area; none for a timer
    EdgeLocks::Edges locks = kLockedLeftTop;
    DesignValues values = {};
    // Hidden with the control panel (Hide Controls); the image and its
    // scroll bars stay.
    bool inPanel = true;
    const char *help = nullptr; // shown while the pointer rests over it
    // What a screen reader calls it where its caption says nothing in words
    // ("<<<", "R") or it has none (a popup, a field, a canvas).
    const char *spokenName = nullptr;
    KeptControl kept = {};
    // The event Qt signals for its kind: a click, a toggled box, a chosen
    // row, a moved slider or scroll bar, an edited text, a timer's tick.
    Handler<void (ReceiveWindow::*)()> changed = {};
    Handler<bool (ReceiveWindow::*)(int x, int y, int deltaX, int deltaY)> wheeled = {};
    Handler<bool (ReceiveWindow::*)(int x, int y)> pressed = {};
    Handler<void (ReceiveWindow::*)(QPainter &)> painted = {};
    Handler<bool (ReceiveWindow::*)(QMenu &, int x, int y)> menuBuilt = {};
    Handler<bool (ReceiveWindow::*)(QAction &)> menuChosen = {};
    // Runs first in the window's open step.
    Handler<void (ReceiveWindow::*)()> opened = {};
};

// Every control of the receive window, in creation order.
const std::vector<ReceiveControl> &receiveControls();

} // namespace rv
