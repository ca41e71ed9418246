#pragma once

#include <QWidget>

#include <functional>

class QAction;
class QMenu;
class QPainter;

namespace rv {

// A drawing surface whose owner paints it and may offer a right-click menu.
// Transparent and without keyboard focus; it draws nothing of its own.
class Canvas : public QWidget {
    Q_OBJECT
public:
    using PaintHandler = std::function<void(QPainter &)>;
    // Appends the menu's items; answers whether the menu is to be shown.
    using MenuBuilder = std::function<bool(QMenu &menu, int x, int y)>;
    // Handles the chosen item; answers whether it was handled.
    using MenuChoice = std::function<bool(QAction &item)>;

    explicit Canvas(QWidget *parent);

    void setPaintHandler(PaintHandler handler);
    void setMenuBuilder(MenuBuilder builder);
    void setMenuChoice(MenuChoice choice);

protected:
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    PaintHandler m_paint;
    MenuBuilder m_menuBuilder;
    MenuChoice m_menuChoice;
};

} // namespace rv
