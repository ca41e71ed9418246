#pragma once

#include "base/settings/ReceiveSettings.h"
#include "imaging/ImageEditDocument.h"

#include <QImage>
#include <QMainWindow>
#include <QPoint>

#include <optional>

class QComboBox;
class QLabel;
class QPainter;
class QScrollBar;

namespace rv {

class Canvas;

// The image editor: one JPEG or PNG picture opened again to be cropped,
// slanted, shifted and turned with the keys and the rotation popup, shown at
// the receive window's zoom, copied and saved. Any number may be open, each
// with its own picture; the picture as loaded is never changed.
class ImageEditorWindow : public QMainWindow {
    Q_OBJECT
public:
    // The content area as designed; the shared menu bar comes on top of it.
    static constexpr QSize kDesignSize{686, 510};
    // Where the opener puts a new editor: left edge 10, top edge 100.
    static constexpr QPoint kOpenedAt{10, 100};

    // `receive` gives the zoom and the wheel's direction, read at each use.
    explicit ImageEditorWindow(const ReceiveSettings &receive);

    // Opens the picture file into the window; when it cannot, shows why and
    // closes the window. Answers whether the picture was opened.
    bool init(const QString &path);

    // The edited picture as copied and saved (null while the crop holds no
    // rows or before a picture is opened), built when the editing state
    // changed since it was last built.
    QImage displayPicture();

private:
    // ---- Control event handlers, bound in the constructor ----------------
    void paintImage(QPainter &g);
    bool imageWheeled(int x, int y, int deltaX, int deltaY);
    // Every key typed into the canvas stops here: an editing key changes the
    // picture; any key rewrites the labels and repaints.
    bool imageKeyPressed(int key, Qt::KeyboardModifiers modifiers);
    void scrolledHorizontally(int left);
    void scrolledVertically(int top);
    bool verticalScrollWheeled(int x, int y, int deltaX, int deltaY);
    void rotationChosen(int row);

    // ---- Menu commands ----------------------------------------------------
    // "Copy Image": the edited picture at the source's resolution.
    bool copyImageCommand();
    // "Save Edited Image...": asks where, then writes the edited picture in
    // the source's format; a failed write leaves the file there as it was.
    bool saveEditedImageCommand();

    void layOutWindow();
    void createControls();
    void bindHandlers();
    void addMenuCommands();
    void showLabels();
    bool moveByWheel(int deltaY);
    // Builds the part of the edited picture that the canvas shows, if it is
    // not built already, so an editing key costs what the canvas shows, not
    // what the picture holds.
    void buildShownPart(const ZoomedDrawing &drawing);

    const ReceiveSettings &m_receive;
    std::optional<ImageEditDocument> m_document;
    QPoint m_scroll; // the scroll bars' positions
    // The last picture built and the editing state it was built from.
    QImage m_picture;
    std::optional<EditSettings> m_pictureSettings;
    // What the canvas draws from: a picture of the edited picture's size of
    // which only the part last shown is built, for the editing state then.
    QImage m_shown;
    std::optional<EditSettings> m_shownSettings;
    QRect m_shownPart;

    // The controls, in creation order; tests reach them by their object names.
    Canvas *imageCanvas = nullptr;
    QScrollBar *horizontalScrollBar = nullptr;
    QScrollBar *verticalScrollBar = nullptr;
    QComboBox *rotationPopup = nullptr;
    QLabel *shiftLabel = nullptr;
    QLabel *slantLabel = nullptr;
    QLabel *topLineLabel = nullptr;
    QLabel *bottomLineLabel = nullptr;
};

} // namespace rv
