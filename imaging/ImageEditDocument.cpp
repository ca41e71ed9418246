/*
 * Opens a picture file as an editable document and writes the edited result back out. The pixels
 * as loaded never change; the edit settings change through keys and the rotation setter, and every
 * picture() call renders afresh from both. open checks the path, that the file exists and that its
 * name gives a format before reading, then returns either a document with any reading problem as a
 * warning, or an error alone. saveAs takes the format from the target's name and writes through
 * AtomicFile, so a failed write leaves the existing file as it was.
 */
#include "imaging/ImageEditDocument.h"

#include "base/AtomicFile.h"
#include "base/FileType.h"
#include "imaging/PictureFile.h"

#include <QFileInfo>
#include <QImageWriter>

namespace rv {

// m_settings is built from m_original's height, so m_original must be set first; the class
// declares m_original before m_settings, which gives that order.
ImageEditDocument::ImageEditDocument(QString path, QImage original)
    : m_path(std::move(path)), m_original(std::move(original)), m_settings(initialEditSettings(m_original.height()))
{
}

ImageEditOpening ImageEditDocument::open(const QString &path)
{
    if (path.isEmpty())
        return {std::nullopt, QStringLiteral("f is nil"), {}};
    const QFileInfo info(path);
    if (!info.exists())
        return {std::nullopt, QStringLiteral("f does not exist"), {}};
    const QByteArray format = pictureFormatOf(info.fileName());
    if (format.isEmpty())
        return {std::nullopt, QStringLiteral("no image"), {}};
    PictureReading reading = readPictureFile(path, format);
    if (reading.picture.isNull())
        return {std::nullopt, reading.problem, {}};
    // Held in the pipeline's format, so that no paint converts it again.
    reading.picture.convertTo(QImage::Format_RGB32);
    // A document comes with an empty error; a reading problem on a picture that did load becomes
    // the warning, so the file still opens.
    return {ImageEditDocument(path, std::move(reading.picture)), QString(), reading.problem};
}

QString ImageEditDocument::fileName() const
{
    return QFileInfo(m_path).fileName();
}

bool ImageEditDocument::pressKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (!editKeyBinding(key))
        return false;
    m_settings = applyEditKey(m_settings, key, modifiers, m_original.height());
    return true;
}

QString ImageEditDocument::emptyCropMessage()
{
    return QStringLiteral("The top line is at or below the bottom line, so no rows are left to copy or save.");
}

QString ImageEditDocument::saveAs(const QString &target) const
{
    const QImage edited = picture();
    if (edited.isNull())
        return emptyCropMessage();
    // The format comes from the target's name, not the source's, so a JPEG source saved under a
    // .png name is written as PNG.
    const QByteArray format = pictureFormatOf(QFileInfo(target).fileName());
    if (format.isEmpty())
        return QStringLiteral("The edited image was not saved to %1: the name must end in .png, .jpg or .jpeg, "
                              "which says the format to write.")
            .arg(target);
    const AtomicWriteResult result = AtomicFile::write(target, [&](QIODevice &device) {
        QImageWriter writer(&device, format);
        if (format == "jpeg")
            writer.setQuality(100);
        return writer.write(edited) ? QString() : writer.errorString();
    });
    if (result)
        return {};
    return QStringLiteral("The edited image was not saved to %1: %2. The file there is unchanged.")
        .arg(target, result.error);
}

} // namespace rv
