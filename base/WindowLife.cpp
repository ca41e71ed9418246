/*
 * The object is its window's child and its event filter, so every Close event runs the window's
 * close step and then the placement's close step, and the close is always accepted.
 */
#include "base/WindowLife.h"

#include "base/Guarded.h"

#include <QCloseEvent>
#include <QWidget>

namespace rv {

WindowLife::WindowLife(QWidget *window, Quitting quitting, CloseStep closeStep)
    : QObject(window), m_window(window), m_quitting(std::move(quitting)), m_closeStep(std::move(closeStep))
{
    window->installEventFilter(this);
}

WindowLife::WindowLife(QWidget *window, Quitting quitting, CloseStep closeStep, int windowNumber,
                       WindowSettings &settings)
    : WindowLife(window, std::move(quitting), std::move(closeStep))
{
    m_placement = std::make_unique<WindowPlacement>(window, windowNumber, settings);
}

WindowLife::~WindowLife() = default;

void WindowLife::opened()
{
    if (m_placement)
        m_placement->openStep();
}

bool WindowLife::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || event->type() != QEvent::Close)
        return QObject::eventFilter(watched, event);
    // Asked once here, so that both close steps get the same answer.
    const bool quitting = m_quitting && m_quitting();
    runHandler("closeStep", [&] {
        if (m_closeStep)
            m_closeStep(quitting);
    });
    if (m_placement)
        m_placement->closeStep(quitting);
    // The close is accepted whatever the close step did; returning true keeps the event from
    // reaching the window itself, so the window's own closeEvent never runs.
    event->accept();
    return true;
}

} // namespace rv
