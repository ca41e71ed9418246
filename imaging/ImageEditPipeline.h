#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

#include <cstdint>

namespace rv {

// The editor's corrections of a received picture.
struct EditSettings {
    int64_t horizontalShift = 0;  // circular shift of every row in pixels; positive moves right
    double horizontalSlant = 0.0; // extra circular shift from one kept row to the next, in pixels
    int64_t topLine = 0;          // first row kept
    int64_t bottomLine = 0;       // the row after the last row kept
    int rotation = 0;             // quarter turns clockwise: the rotation popup's row, 0 to 3

    bool operator==(const EditSettings &) const = default;
};

// The settings a freshly opened picture of `height` rows starts with: the
// whole picture, unchanged.
EditSettings initialEditSettings(int64_t height);

// The edited picture at the source's resolution: rows topLine to
// bottomLine - 1 of `source` (bounds held within the picture), each turned
// circularly right by the slant's running sum, truncated toward zero
// (0 on the first kept row), plus the shift, both taken modulo the width;
// then turned by the rotation. Colours are moved whole, alpha is dropped.
// A null picture when there is nothing to show: no source, or a crop with
// no rows (top line at or below the bottom line).
QImage renderEditedPicture(const QImage &source, const EditSettings &settings);

// The size renderEditedPicture gives, without building the picture; empty
// when there is nothing to show.
QSize editedPictureSize(const QImage &source, const EditSettings &settings);

// Builds only the part `region` of the edited picture (in its own
// coordinates, held within it) into the same place of `target`, an RGB32
// picture of editedPictureSize(); the rest of `target` stays as it is. The
// pixels are those of renderEditedPicture, so a view that shows only part of
// the picture builds only that part.
void renderEditedRegion(const QImage &source, const EditSettings &settings, QRect region, QImage &target);

// Where the editor's canvas draws the edited picture: scaled by `zoom`
// (sizes truncated), with the picture's pixel `scroll` at the canvas's
// top-left corner. The source rectangle keeps the picture's full size, so
// the part beyond its right and bottom edges draws nothing.
struct ZoomedDrawing {
    QRect target;
    QRect source;
};
ZoomedDrawing zoomedDrawing(QSize picture, double zoom, QPoint scroll);

// The part of the picture that such a drawing shows on a canvas of `canvas`
// size, with a pixel to spare on every side; empty when none of it shows.
QRect visiblePart(const ZoomedDrawing &drawing, QSize canvas);

} // namespace rv
