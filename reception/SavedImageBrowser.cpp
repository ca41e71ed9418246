/*
 * Finds the saved .png and .jpg files under the save folder and pages through them.
 * viewSavedImages or show fills the list, next and previous move the position with wraparound, and
 * currentImage reads the shown file only when its path differs from the last one read. Emptying
 * m_shownPath whenever the list is rebuilt makes the next currentImage read again.
 */
#include "reception/SavedImageBrowser.h"

#include "reception/ImageSaver.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <utility>

namespace rv {

namespace {

bool listedAsImage(const QString &fileName)
{
    // Only the last three characters are compared, ignoring case, so "a.JPG" is listed but a
    // ".jpeg" file is not.
    const QString ending = fileName.right(3).toUpper();
    return ending == QLatin1String("PNG") || ending == QLatin1String("JPG");
}

QByteArray readerFormatOf(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    // A name with no dot gives -1 from lastIndexOf, so the whole name is taken as the type.
    const QString type = name.mid(name.lastIndexOf(QLatin1Char('.')) + 1).toLower();
    if (type == QLatin1String("jpg") || type == QLatin1String("jpeg"))
        return "jpeg";
    if (type == QLatin1String("png"))
        return "png";
    return {};
}

} // namespace

void SavedImageBrowser::viewSavedImages(bool viewingOn, const QString &saveDirectory)
{
    m_switchedOn = viewingOn;
    m_savedImages.clear();
    m_shownPath.clear();
    if (!viewingOn)
        return;
    const QString folder = ImageSaver::resolveNativePath(saveDirectory);
    if (!folder.isEmpty())
        scan(folder);
}

void SavedImageBrowser::scan(const QString &folder)
{
    QSet<QString> visited;
    scanFolder(folder, visited);
}

void SavedImageBrowser::scanFolder(const QString &folder, QSet<QString> &visited)
{
    const QFileInfo info(folder);
    if (!info.isDir())
        return;
    // Canonical paths make a folder reached again through a link count as visited, so link cycles
    // end.
    const QString canonical = info.canonicalFilePath();
    if (visited.contains(canonical))
        return;
    visited.insert(canonical);
    // Hidden and system entries are included, sorted by name ignoring case; subfolders are scanned
    // as they are met, depth first.
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir())
            scanFolder(entry.filePath(), visited);
        else if (listedAsImage(entry.fileName()))
            m_savedImages.append(entry);
    }
}

void SavedImageBrowser::show(QList<QFileInfo> images, int64_t position)
{
    m_savedImages = std::move(images);
    m_savedImageViewIndex = position;
    m_shownPath.clear();
}

void SavedImageBrowser::next()
{
    ++m_savedImageViewIndex;
    wrapIndex();
}

void SavedImageBrowser::previous()
{
    --m_savedImageViewIndex;
    wrapIndex();
}

// Below the first position goes to the last, beyond the last to the first.
void SavedImageBrowser::wrapIndex()
{
    // For example, with 3 images previous from 0 gives 2 and next from 2 gives 0; on an empty list
    // previous leaves -1, which currentImagePath treats as nothing shown.
    if (m_savedImageViewIndex < 0)
        m_savedImageViewIndex = m_savedImages.size() - 1;
    if (m_savedImageViewIndex > m_savedImages.size() - 1)
        m_savedImageViewIndex = 0;
}

QString SavedImageBrowser::currentImagePath() const
{
    if (m_savedImageViewIndex < 0 || m_savedImageViewIndex >= m_savedImages.size())
        return {};
    return m_savedImages.at(m_savedImageViewIndex).filePath();
}

QImage SavedImageBrowser::currentImage() const
{
    const QString path = currentImagePath();
    if (path.isEmpty())
        return {};
    if (path != m_shownPath) {
        m_shownPath = path;
        m_shownImage = openImage(path);
    }
    return m_shownImage;
}

QImage SavedImageBrowser::openImage(const QString &path)
{
    const QByteArray format = readerFormatOf(path);
    if (format.isEmpty())
        return {};
    QImageReader reader(path, format);
    // The format comes from the name alone, not from the file's content.
    reader.setDecideFormatFromContent(false);
    return reader.read();
}

} // namespace rv
