#pragma once

#include "imaging/SatelliteImage.h"

#include <QMainWindow>

#include <optional>

class QCheckBox;
class QComboBox;
class QListWidget;
class QPainter;
class QScrollBar;

namespace rv {

class Canvas;
class WorldMap;

// The satellite image viewer: a picture saved in satellite mode shown one
// channel at a time, 1:1, scrolled vertically, with or without the map
// lines placed by its position trailer, beside a list of the trailer's
// values. Any number may be open, each with its own file.
class SatelliteViewerWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr QSize kDesignSize{1704, 1052};

    // `map` gives the map lines; it is shared by every viewer of the run.
    explicit SatelliteViewerWindow(WorldMap &map);

    // Reads the picture and its trailer, lists the trailer, and shows the
    // picture; or lists what could be read and shows why the file cannot be
    // shown. Called once, right after the window is made.
    void openImageFile(const QString &path);

    // The picture shown, when one was opened.
    const std::optional<SatelliteImage> &image() const { return m_image; }

protected:
    // Lays the controls out again as the content area changes size.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // ---- Control event handlers, bound in the constructor ----------------
    void paintImage(QPainter &g);
    // Each keeps what its control chose and asks for a repaint.
    void scrolled(int top);
    void channelChosen(int row);
    void mapToggled(bool withMap);

    // Lets the picture's last row be scrolled to the canvas's bottom edge.
    void adjustScrollBar();
    // Places the controls by satelliteViewerFrames for the content area's size.
    void layOutControls();
    void createControls(QWidget *content);
    void bindHandlers();

    WorldMap &m_worldMap;
    std::optional<SatelliteImage> m_image;
    // What the controls chose: the top row shown, the channel, the map lines.
    int m_top = 0;
    SatelliteChannel m_shownChannel = SatelliteChannel::A;
    bool m_withMap = false;

    // The controls, in creation order; tests reach them by their object names.
    QListWidget *detailsList = nullptr;
    Canvas *imageCanvas = nullptr;
    QScrollBar *imageScrollBar = nullptr;
    QComboBox *channelPopup = nullptr;
    QCheckBox *mapBox = nullptr;
};

} // namespace rv
