#pragma once

#include <QByteArray>
#include <QEvent>
#include <QHash>
#include <QObject>

#include <functional>

class QAbstractButton;
class QAbstractSlider;
class QAction;
class QComboBox;
class QMenu;
class QPainter;
class QTimer;
class QWidget;

namespace rv {

class Canvas;

// Binds the events of a window's controls to the window's handlers. Every
// handler runs guarded under its own name (see runGuarded), so nothing it
// throws unwinds through Qt, and a test can watch which handlers run.
//
// The events, as the handlers see them:
// - Action: a push button is pressed (by the user or by code), a check
//   box's state changes (by the user or by code), a timer fires;
// - Change: a popup menu's selected row changes (also by code);
// - ValueChanged: a slider's or scroll bar's value changes (also by code,
//   and while the thumb is dragged);
// - MouseEnter, MouseExit: the pointer enters or leaves the control;
// - MouseWheel: the wheel turns over the control; the handler moves what the
//   wheel moves, so the control's own wheel behaviour is replaced;
// - MouseDown: a mouse button is pressed over the control;
// - Paint, contextual menu: the canvas's own hooks.
class ControlEvents : public QObject {
    Q_OBJECT
public:
    using Action = std::function<void()>;
    // Pointer position in the control and wheel steps (positive: towards the user or to the right).
    using WheelAction = std::function<bool(int x, int y, int deltaX, int deltaY)>;
    using MouseDownAction = std::function<bool(int x, int y)>;
    using PaintAction = std::function<void(QPainter &)>;
    using MenuBuildAction = std::function<bool(QMenu &menu, int x, int y)>;
    using MenuChoiceAction = std::function<bool(QAction &item)>;

    explicit ControlEvents(QObject *parent = nullptr);

    // Runs one handler guarded and observed (runHandler). Returns false when
    // the handler threw.
    static bool run(const QByteArray &handlerName, const Action &handler);

    // Set a box's state or a popup's row in code so that its handler runs
    // exactly once, as for a user's change: through the control's own signal
    // when the state changes, directly when the control shows it already
    // (Qt signals no change then).
    static void setChecked(QAbstractButton *box, bool checked, const QByteArray &handlerName, const Action &handler);
    static void setRow(QComboBox *popup, int row, const QByteArray &handlerName, const Action &handler);

    void bindAction(QAbstractButton *button, const QByteArray &handlerName, Action handler);
    void bindAction(QTimer *timer, const QByteArray &handlerName, Action handler);
    void bindChange(QComboBox *popup, const QByteArray &handlerName, Action handler);
    void bindValueChanged(QAbstractSlider *slider, const QByteArray &handlerName, Action handler);
    void bindMouseEnter(QWidget *control, const QByteArray &handlerName, Action handler);
    void bindMouseExit(QWidget *control, const QByteArray &handlerName, Action handler);
    void bindMouseWheel(QWidget *control, const QByteArray &handlerName, WheelAction handler);
    void bindMouseDown(QWidget *control, const QByteArray &handlerName, MouseDownAction handler);
    void bindPaint(Canvas *canvas, const QByteArray &handlerName, PaintAction handler);
    void bindMenuBuild(Canvas *canvas, const QByteArray &handlerName, MenuBuildAction handler);
    void bindMenuChoice(Canvas *canvas, const QByteArray &handlerName, MenuChoiceAction handler);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Answers whether the event is consumed.
    using Filter = std::function<bool(QEvent *)>;
    void addFilter(QWidget *control, QEvent::Type type, Filter filter);

    QHash<QObject *, QHash<int, Filter>> m_filters;
};

} // namespace rv
