#pragma once

#include "base/Handler.h"

#include <QFileInfo>
#include <QString>

#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>

class QAbstractItemView;
class QAction;
class QMainWindow;
class QMenu;
class QPoint;
class QSize;
class QWidget;

namespace rv {

// A file item for an absolute native path, or nothing for a path of fewer
// than 3 characters or one that is not an absolute native path (a relative
// path would depend on the working directory). The file need not exist.
std::optional<QFileInfo> tryToOpenNativePath(const QString &path);

// Gives `window` the shared menu bar and a content area (its central widget)
// that never becomes smaller than `minimum` nor larger than `maximum`, and
// sizes the window so that the content area has its designed size.
QWidget *makeContentArea(QMainWindow *window, QSize design, QSize minimum, QSize maximum);
// The same for a window that cannot be resized: its content area keeps `size`.
QWidget *makeFixedContentArea(QMainWindow *window, QSize size);

// A control's design name and the name a screen reader says for it.
using SpokenName = std::pair<const char *, const char *>;
// Names the controls of `window` whose caption says nothing in words ("<<<",
// "R", a popup's current row) or that have none (a field, a list, a canvas);
// their help texts (tooltips) stay their descriptions.
void nameForScreenReaders(QWidget &window, std::initializer_list<SpokenName> names);

// A list's right-click menu: the handler `build` fills a new menu for the
// point of the list's viewport that was clicked and answers whether there is
// one to show; the menu then pops up without blocking, and the item chosen in
// it goes to the handler `chosen`. Each runs under its name
// (`{this, handler<&LogbookWindow::buildEntryMenu>}`, base/Handler.h); a menu
// deletes itself once closed.
void bindListMenu(QAbstractItemView *list, BoundHandler<bool(QMenu &menu, const QPoint &position)> build,
                  BoundHandler<void(QAction &item)> chosen);

} // namespace rv
