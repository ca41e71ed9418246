#pragma once

#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>

namespace rv {

// Paging through the images saved in the image save folder. It works on the
// receive window's own list of found images and the position shown, which
// the window's paint, title and menus read.
class SavedImageBrowser {
public:
    SavedImageBrowser(QList<QFileInfo> &savedImages, int64_t &savedImageViewIndex);

    // View Saved Images, once its check mark has been flipped: empties the
    // list and, when viewing is now on, scans the save folder. The position is kept.
    void viewSavedImages(bool viewingOn, const QString &saveDirectory);
    // Appends the .png and .jpg files under `folder`, depth first in name order;
    // a folder reached again through a link is not scanned twice.
    void scan(const QString &folder);
    void next();
    void previous();

    // The file at the position shown, or empty when the position lies outside the list.
    QString currentImagePath() const;
    // The picture at the position shown; null when there is none or it cannot be read.
    QImage currentImage() const;

    // A saved image by the type after the last "." of its name ("jpg", "jpeg",
    // "png"); bytes after the image data are ignored. Null for any other type or
    // a file that cannot be read.
    static QImage openImage(const QString &path);

private:
    void scanFolder(const QString &folder, QSet<QString> &visited);
    void wrapIndex();

    QList<QFileInfo> &m_savedImages;
    int64_t &m_savedImageViewIndex;
};

} // namespace rv
