/*
 * Helpers that windows share: a check on native paths, content areas sized beneath the shared menu
 * bar, names for screen readers, and list context menus whose build and choice steps run as named
 * handlers.
 */
#include "base/WindowHelpers.h"

#include "base/Guarded.h"
#include "base/MenuCommands.h"

#include <QAbstractItemView>
#include <QDir>
#include <QMainWindow>
#include <QMenu>

namespace rv {

std::optional<QFileInfo> tryToOpenNativePath(const QString &path)
{
    if (path.size() < 3 || path.contains(QChar(0)) || !QDir::isAbsolutePath(path))
        return std::nullopt;
    return QFileInfo(path);
}

QWidget *makeContentArea(QMainWindow *window, QSize design, QSize minimum, QSize maximum)
{
    MenuCommands::instance().attachMenuBar(window);
    auto *content = new QWidget(window);
    content->setMinimumSize(minimum);
    content->setMaximumSize(maximum);
    window->setCentralWidget(content);
    // The menu bar takes its height from the window, so that height is added to make the central
    // widget's height match the design; with no menu widget nothing is added.
    const int menuBarHeight = window->menuWidget() ? window->menuWidget()->sizeHint().height() : 0;
    window->resize(design.width(), design.height() + menuBarHeight);
    return content;
}

QWidget *makeFixedContentArea(QMainWindow *window, QSize size)
{
    QWidget *content = makeContentArea(window, size, size, size);
    // Fixes the window at the size it was just given, menu bar included.
    window->setFixedSize(window->size());
    return content;
}

void nameForScreenReaders(QWidget &window, std::initializer_list<SpokenName> names)
{
    // A control name that matches no child is skipped without notice.
    for (const auto &[control, name] : names)
        if (QWidget *widget = window.findChild<QWidget *>(QLatin1String(control)))
            widget->setAccessibleName(QString::fromUtf8(name));
}

void bindListMenu(QAbstractItemView *list, BoundHandler<bool(QMenu &menu, const QPoint &position)> build,
                  BoundHandler<void(QAction &item)> chosen)
{
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(list, &QWidget::customContextMenuRequested, list, [=](const QPoint &position) {
        runHandler(build.name, [&] {
            auto *menu = new QMenu(list);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            // When build answers false, the menu is deleted at once and never shown.
            if (!build.call(*menu, position)) {
                delete menu;
                return;
            }
            QObject::connect(menu, &QMenu::triggered, list,
                             [=](QAction *item) { runHandler(chosen.name, [&] { chosen.call(*item); }); });
            // The click position is in the viewport's coordinates, so it is mapped to global
            // coordinates from the viewport, not from the list.
            menu->popup(list->viewport()->mapToGlobal(position));
        });
    });
}

} // namespace rv
