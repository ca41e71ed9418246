/*
 * Routes the events Qt has no signal for through one event filter. addFilter keeps, per control, a
 * map from event type to filter and installs this object on a control the first time it is bound;
 * eventFilter looks up the watched control and then the event's type. Each bind wraps its handler
 * so that it runs through runHandler under its name, and a handler that throws counts as not
 * having taken the event.
 */
#include "base/ControlEvents.h"

#include "base/Canvas.h"
#include "base/Guarded.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace rv {

namespace {
// Wheel movement in steps, positive towards the user and to the right:
// a touchpad's pixel movement as it is, a wheel notch as the desktop's
// number of scroll lines.
QPoint wheelSteps(const QWheelEvent &event)
{
    // A notch away from the user gives angleDelta 120; with 3 scroll lines that is -120 * 3 / 120
    // = -3 steps, negated so that towards the user is positive.
    if (!event.pixelDelta().isNull())
        return -event.pixelDelta();
    return -event.angleDelta() * QApplication::wheelScrollLines() / QWheelEvent::DefaultDeltasPerStep;
}

// Runs a handler that answers whether it handled the event; one that threw answers false.
bool runForResult(const char *handlerName, const std::function<bool()> &handler)
{
    bool result = false;
    runHandler(handlerName, [&] { result = handler(); });
    return result;
}
} // namespace

ControlEvents::ControlEvents(QObject *parent) : QObject(parent) { }

void ControlEvents::setChecked(QAbstractButton *box, bool checked, BoundHandler<void()> handler)
{
    // Qt emits no toggle when the state is unchanged, so the handler is run here; otherwise the
    // change fires the signal that runs it.
    if (box->isChecked() == checked)
        runHandler(handler.name, handler.call);
    else
        box->setChecked(checked);
}

void ControlEvents::setRow(QComboBox *popup, int row, BoundHandler<void()> handler)
{
    if (popup->currentIndex() == row)
        runHandler(handler.name, handler.call);
    else
        popup->setCurrentIndex(row);
}

void ControlEvents::bindMouseWheel(QWidget *control, BoundHandler<WheelAction> handler)
{
    addFilter(control, QEvent::Wheel, [handler = std::move(handler)](QEvent *event) {
        const auto &wheel = static_cast<const QWheelEvent &>(*event);
        const QPoint position = wheel.position().toPoint();
        const QPoint steps = wheelSteps(wheel);
        runForResult(handler.name, [&] { return handler.call(position.x(), position.y(), steps.x(), steps.y()); });
        // The wheel is always consumed, whatever the handler answers, so the control's own wheel
        // behaviour never runs.
        return true;
    });
}

void ControlEvents::bindMouseDown(QWidget *control, BoundHandler<MouseDownAction> handler)
{
    addFilter(control, QEvent::MouseButtonPress, [handler = std::move(handler)](QEvent *event) {
        const QPoint position = static_cast<const QMouseEvent &>(*event).position().toPoint();
        return runForResult(handler.name, [&] { return handler.call(position.x(), position.y()); });
    });
}

void ControlEvents::bindKeyDown(QWidget *control, BoundHandler<KeyDownAction> handler)
{
    addFilter(control, QEvent::KeyPress, [handler = std::move(handler)](QEvent *event) {
        const auto &press = static_cast<const QKeyEvent &>(*event);
        // Not consumed and not passed to the handler, so Qt's focus movement always gets these
        // keys.
        if (press.key() == Qt::Key_Tab || press.key() == Qt::Key_Backtab)
            return false;
        return runForResult(handler.name, [&] { return handler.call(press.key(), press.modifiers()); });
    });
}

void ControlEvents::bindPaint(Canvas *canvas, BoundHandler<PaintAction> handler)
{
    canvas->setPaintHandler([handler = std::move(handler)](QPainter &painter) {
        runHandler(handler.name, [&] { handler.call(painter); });
    });
}

void ControlEvents::bindMenuBuild(Canvas *canvas, BoundHandler<MenuBuildAction> handler)
{
    canvas->setMenuBuilder([handler = std::move(handler)](QMenu &menu, int x, int y) {
        return runForResult(handler.name, [&] { return handler.call(menu, x, y); });
    });
}

void ControlEvents::bindMenuChoice(Canvas *canvas, BoundHandler<MenuChoiceAction> handler)
{
    canvas->setMenuChoice([handler = std::move(handler)](QAction &item) {
        return runForResult(handler.name, [&] { return handler.call(item); });
    });
}

void ControlEvents::addFilter(QWidget *control, QEvent::Type type, Filter filter)
{
    // operator[] adds an empty entry on first use, so the filter is installed only once per
    // control. A second bind of the same event type replaces the first, since insert overwrites.
    auto &filters = m_filters[control];
    if (filters.isEmpty())
        control->installEventFilter(this);
    filters.insert(type, std::move(filter));
}

bool ControlEvents::eventFilter(QObject *watched, QEvent *event)
{
    // Events of controls with no binding, or of types not bound, go on to Qt unchanged.
    const auto control = m_filters.constFind(watched);
    if (control == m_filters.cend())
        return false;
    const auto filter = control->constFind(event->type());
    return filter != control->cend() && (*filter)(event);
}

} // namespace rv
