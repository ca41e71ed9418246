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
    if (!event.pixelDelta().isNull())
        return -event.pixelDelta();
    return -event.angleDelta() * QApplication::wheelScrollLines() / QWheelEvent::DefaultDeltasPerStep;
}

// Runs a handler with a result; a handler that threw answers false.
template <typename Result> bool runForResult(const QByteArray &handlerName, const std::function<Result()> &handler)
{
    bool result = false;
    ControlEvents::run(handlerName, [&] { result = handler(); });
    return result;
}
} // namespace

ControlEvents::ControlEvents(QObject *parent) : QObject(parent) { }

bool ControlEvents::run(const QByteArray &handlerName, const Action &handler)
{
    return runHandler(handlerName.constData(), handler);
}

void ControlEvents::setChecked(QAbstractButton *box, bool checked, const QByteArray &handlerName, const Action &handler)
{
    if (box->isChecked() == checked)
        run(handlerName, handler);
    else
        box->setChecked(checked);
}

void ControlEvents::setRow(QComboBox *popup, int row, const QByteArray &handlerName, const Action &handler)
{
    if (popup->currentIndex() == row)
        run(handlerName, handler);
    else
        popup->setCurrentIndex(row);
}

void ControlEvents::bindMouseWheel(QWidget *control, const QByteArray &handlerName, WheelAction handler)
{
    addFilter(control, QEvent::Wheel, [handlerName, handler = std::move(handler)](QEvent *event) {
        const auto &wheel = static_cast<const QWheelEvent &>(*event);
        const QPoint position = wheel.position().toPoint();
        const QPoint steps = wheelSteps(wheel);
        runForResult<bool>(handlerName, [&] { return handler(position.x(), position.y(), steps.x(), steps.y()); });
        return true;
    });
}

void ControlEvents::bindMouseDown(QWidget *control, const QByteArray &handlerName, MouseDownAction handler)
{
    addFilter(control, QEvent::MouseButtonPress, [handlerName, handler = std::move(handler)](QEvent *event) {
        const QPoint position = static_cast<const QMouseEvent &>(*event).position().toPoint();
        return runForResult<bool>(handlerName, [&] { return handler(position.x(), position.y()); });
    });
}

void ControlEvents::bindKeyDown(QWidget *control, const QByteArray &handlerName, KeyDownAction handler)
{
    addFilter(control, QEvent::KeyPress, [handlerName, handler = std::move(handler)](QEvent *event) {
        const auto &press = static_cast<const QKeyEvent &>(*event);
        if (press.key() == Qt::Key_Tab || press.key() == Qt::Key_Backtab)
            return false;
        return runForResult<bool>(handlerName, [&] { return handler(press.key(), press.modifiers()); });
    });
}

void ControlEvents::bindPaint(Canvas *canvas, const QByteArray &handlerName, PaintAction handler)
{
    canvas->setPaintHandler([handlerName, handler = std::move(handler)](QPainter &painter) {
        run(handlerName, [&] { handler(painter); });
    });
}

void ControlEvents::bindMenuBuild(Canvas *canvas, const QByteArray &handlerName, MenuBuildAction handler)
{
    canvas->setMenuBuilder([handlerName, handler = std::move(handler)](QMenu &menu, int x, int y) {
        return runForResult<bool>(handlerName, [&] { return handler(menu, x, y); });
    });
}

void ControlEvents::bindMenuChoice(Canvas *canvas, const QByteArray &handlerName, MenuChoiceAction handler)
{
    canvas->setMenuChoice([handlerName, handler = std::move(handler)](QAction &item) {
        return runForResult<bool>(handlerName, [&] { return handler(item); });
    });
}

void ControlEvents::addFilter(QWidget *control, QEvent::Type type, Filter filter)
{
    auto &filters = m_filters[control];
    if (filters.isEmpty())
        control->installEventFilter(this);
    filters.insert(type, std::move(filter));
}

bool ControlEvents::eventFilter(QObject *watched, QEvent *event)
{
    const auto control = m_filters.constFind(watched);
    if (control == m_filters.cend())
        return false;
    const auto filter = control->constFind(event->type());
    return filter != control->cend() && (*filter)(event);
}

} // namespace rv
