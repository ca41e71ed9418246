#include "base/WindowHelpers.h"

#include <QDir>
#include <QLabel>

namespace rv {

std::optional<QFileInfo> tryToOpenNativePath(const QString &path)
{
    if (path.size() < 3 || path.contains(QChar(0)) || !QDir::isAbsolutePath(path))
        return std::nullopt;
    return QFileInfo(path);
}

void makeWindowDark(QWidget *window)
{
    for (QLabel *label : window->findChildren<QLabel *>()) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::white);
        label->setPalette(palette);
    }
}

} // namespace rv
