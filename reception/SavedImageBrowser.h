#pragma once

#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>

namespace rv {

// Paging through the images saved in the image save folder: the list of
// found images and the position shown, which the receive window's paint,
// title and menus read. While the list holds entries the window shows the
// saved image instead of the live picture.
class SavedImageBrowser {
public:
    // Switches viewing on or off: empties the list and, when viewing is now
    // on, scans the save folder. The position is kept.
    void viewSavedImages(bool viewingOn, const QString &saveDirectory);
    // View Saved Images: switches viewing the other way.
    void toggleViewing(const QString &saveDirectory) { viewSavedImages(!m_switchedOn, saveDirectory); }
    // Viewing is switched on (the menu item's check mark), with or without images found.
    bool switchedOn() const { return m_switchedOn; }
    // Appends the .png and .jpg files under `folder`, depth first in name order;
    // a folder reached again through a link is not scanned twice.
    void scan(const QString &folder);
    // Shows `images` from `position` on, as a scan would have found them.
    void show(QList<QFileInfo> images, int64_t position = 0);
    void next();
    void previous();

    bool viewing() const { return !m_savedImages.isEmpty(); }
    const QList<QFileInfo> &images() const { return m_savedImages; }
    int64_t position() const { return m_savedImageViewIndex; }

    // The file at the position shown, or empty when the position lies outside the list.
    QString currentImagePath() const;
    // The picture at the position shown; null when there is none or it cannot
    // be read. Each image is read from its file once while it is shown, not
    // at every paint.
    QImage currentImage() const;

    // A saved image by the type after the last "." of its name ("jpg", "jpeg",
    // "png"); bytes after the image data are ignored. Null for any other type or
    // a file that cannot be read.
    static QImage openImage(const QString &path);

private:
    void scanFolder(const QString &folder, QSet<QString> &visited);
    void wrapIndex();

    QList<QFileInfo> m_savedImages;
    int64_t m_savedImageViewIndex = 0;
    bool m_switchedOn = false;
    // The image shown last and its file; emptied whenever the list is made anew.
    mutable QString m_shownPath;
    mutable QImage m_shownImage;
};

} // namespace rv
