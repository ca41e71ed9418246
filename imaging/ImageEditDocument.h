#pragma once

#include "imaging/ImageEditKeys.h"
#include "imaging/ImageEditPipeline.h"

#include <QImage>
#include <QString>

#include <optional>

namespace rv {

struct ImageEditOpening;

// One picture file opened in the image editor: the picture as loaded (never
// changed), the corrections the keys and the rotation popup make, and the
// edited picture built from them whenever it is asked for, so what is
// drawn, copied and saved is always the current state.
class ImageEditDocument {
public:
    // A .jpg, .jpeg or .png file (by its name, any letter case).
    static ImageEditOpening open(const QString &path);

    const QString &path() const { return m_path; }
    // The window's title and the name a save proposes.
    QString fileName() const;
    const QImage &original() const { return m_original; }

    const EditSettings &settings() const { return m_settings; }
    void setRotation(int popupRow) { m_settings.rotation = popupRow; }
    // Applies an editing key (see kEditKeys); returns whether it is one.
    bool pressKey(int key, Qt::KeyboardModifiers modifiers);
    EditLabels labels() const { return editLabels(m_settings); }

    // The edited picture at the source's resolution; null while the crop
    // holds no rows (see emptyCropMessage).
    QImage picture() const { return renderEditedPicture(m_original, m_settings); }
    static QString emptyCropMessage();

    // Writes the edited picture to `target` in the format its name says (PNG
    // for .png, JPEG at quality 100 for .jpg and .jpeg; any other name is
    // refused) through a temporary file that replaces the old one only once
    // it is whole; on failure the old file is untouched. Returns the error
    // message, empty on success.
    QString saveAs(const QString &target) const;

private:
    ImageEditDocument(QString path, QImage original);

    QString m_path;
    QImage m_original;
    EditSettings m_settings;
};

struct ImageEditOpening {
    std::optional<ImageEditDocument> document;
    QString error;   // the message to show when there is no document
    QString warning; // what is wrong with the picture of a document (a file cut off)
};

} // namespace rv
