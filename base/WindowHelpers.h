#pragma once

#include <QFileInfo>
#include <QSize>
#include <QString>

#include <optional>

class QMainWindow;
class QWidget;

namespace rv {

// A file item for an absolute native path, or nothing for a path of fewer
// than 3 characters or one that is not an absolute native path (a relative
// path would depend on the working directory). The file need not exist.
std::optional<QFileInfo> tryToOpenNativePath(const QString &path);

// Gives a document window the shared menu bar and an empty content area that
// stays between `minimumSize` and `maximumSize`, and sizes the window so that
// its content area is `designSize`. Returns the content area.
QWidget *makeContentArea(QMainWindow *window, QSize designSize, QSize minimumSize = {64, 64},
                         QSize maximumSize = {32000, 32000});

// Turns the text of every label of `window` white (for a dark appearance).
void makeWindowDark(QWidget *window);

} // namespace rv
