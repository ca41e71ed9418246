#pragma once

#include <QImage>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace rv {

// Paging through the images saved in the image save folder: the list found by
// the last scan, the position shown, and the View Saved Images check mark.
class SavedImageBrowser {
public:
    // View Saved Images: flips the check mark, empties the list and, when the
    // mark is now set, scans the save folder. The position is kept.
    void toggleViewing(const QString &saveDirectory);
    // Appends the .png and .jpg files under `folder`, depth first in name order;
    // a folder reached again through a link is not scanned twice.
    void scan(const QString &folder);
    void next();
    void previous();

    bool viewingChecked() const { return m_viewingChecked; }
    bool isViewing() const { return !m_savedImages.isEmpty(); }
    const QStringList &savedImages() const { return m_savedImages; }
    int64_t savedImageViewIndex() const { return m_savedImageViewIndex; }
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

    QStringList m_savedImages;
    int64_t m_savedImageViewIndex = 0;
    bool m_viewingChecked = false;
};

} // namespace rv
