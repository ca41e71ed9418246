#pragma once

#include "base/Handler.h"

#include <QEvent>
#include <QHash>
#include <QObject>

#include <functional>

class QAbstractButton;
class QAction;
class QComboBox;
class QMenu;
class QPainter;
class QWidget;

namespace rv {

class Canvas;

// The control events Qt has no signal for, bound to a window's handlers, and
// setting a control's value so that its handler runs exactly once. Every
// handler runs under its own name through runHandler, so nothing it throws
// unwinds through Qt and a test can watch which handlers run. (Clicks,
// changes of boxes, popups and sliders, and timers reach their handlers
// through Qt's own signals.)
//
// The events:
// - MouseWheel: the wheel turns over the control; the handler moves what the
//   wheel moves, so the control's own wheel behaviour is replaced;
// - MouseDown: a mouse button is pressed over the control (a label has no
//   clicked signal);
// - KeyDown: a key is pressed while the control has the focus; a key the
//   handler takes goes no further, and Tab and Backtab always move the focus;
// - Paint, contextual menu: the canvas's own hooks.
class ControlEvents : public QObject {
    Q_OBJECT
public:
    // Pointer position in the control and wheel steps (positive: towards the user or to the right).
    using WheelAction = bool(int x, int y, int deltaX, int deltaY);
    using MouseDownAction = bool(int x, int y);
    // The key as Qt codes it and the modifiers held; answers whether the key is taken.
    using KeyDownAction = bool(int key, Qt::KeyboardModifiers modifiers);
    using PaintAction = void(QPainter &);
    using MenuBuildAction = bool(QMenu &menu, int x, int y);
    using MenuChoiceAction = bool(QAction &item);

    explicit ControlEvents(QObject *parent = nullptr);

    // Set a box's state or a popup's row in code so that its handler (the one
    // its control's own signal runs) runs exactly once, as for a user's
    // change: through that signal when the state changes, directly when the
    // control shows it already (Qt signals no change then).
    static void setChecked(QAbstractButton *box, bool checked, BoundHandler<void()> handler);
    static void setRow(QComboBox *popup, int row, BoundHandler<void()> handler);

    // Each binds one event of a control to a handler of its window, which
    // runs under its name: `{this, handler<&ImageEditorWindow::paintImage>}`
    // (base/Handler.h).
    void bindMouseWheel(QWidget *control, BoundHandler<WheelAction> handler);
    void bindMouseDown(QWidget *control, BoundHandler<MouseDownAction> handler);
    void bindKeyDown(QWidget *control, BoundHandler<KeyDownAction> handler);
    void bindPaint(Canvas *canvas, BoundHandler<PaintAction> handler);
    void bindMenuBuild(Canvas *canvas, BoundHandler<MenuBuildAction> handler);
    void bindMenuChoice(Canvas *canvas, BoundHandler<MenuChoiceAction> handler);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Answers whether the event is consumed.
    using Filter = std::function<bool(QEvent *)>;
    void addFilter(QWidget *control, QEvent::Type type, Filter filter);

    QHash<QObject *, QHash<int, Filter>> m_filters;
};

} // namespace rv
