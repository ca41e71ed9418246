#include "base/Canvas.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>

namespace rv {

Canvas::Canvas(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void Canvas::setPaintHandler(PaintHandler handler)
{
    m_paint = std::move(handler);
}
void Canvas::setMenuBuilder(MenuBuilder builder)
{
    m_menuBuilder = std::move(builder);
}
void Canvas::setMenuChoice(MenuChoice choice)
{
    m_menuChoice = std::move(choice);
}

void Canvas::paintEvent(QPaintEvent *)
{
    if (!m_paint)
        return;
    QPainter painter(this);
    m_paint(painter);
}

// The menu pops up without a nested event loop; a chosen item reaches the
// choice handler when the menu emits it.
void Canvas::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_menuBuilder)
        return;
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (!m_menuBuilder(*menu, event->pos().x(), event->pos().y()) || menu->isEmpty()) {
        delete menu;
        return;
    }
    connect(menu, &QMenu::triggered, this, [this](QAction *item) {
        if (m_menuChoice)
            m_menuChoice(*item);
    });
    menu->popup(event->globalPos());
}

} // namespace rv
