/*
 * Builds one satellite-image viewer window. The constructor creates the five controls in a content
 * area, names them for screen readers, binds their signals and shows the window; openImageFile
 * then loads the picture. What the controls chose (top row, channel, map lines) lives in three
 * members. Each handler updates one of them and asks the canvas to repaint, and paintImage reads
 * all three to pick the picture and its source rectangle. A resize of the central widget reaches
 * layOutControls through eventFilter, which re-places the controls, redoes the tab order and
 * recomputes the scroll bar's maximum for the canvas's new height.
 */
#include "imaging/SatelliteViewerWindow.h"

#include "imaging/SatelliteViewerLayout.h"

#include "base/Canvas.h"
#include "base/ControlEvents.h"
#include "base/Dialogs.h"
#include "base/Handler.h"
#include "base/Log.h"
#include "base/NamedPopup.h"
#include "base/ReadingOrder.h"
#include "base/WindowHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>

namespace rv {

SatelliteViewerWindow::SatelliteViewerWindow(WorldMap &map) : QMainWindow(nullptr, Qt::Window), m_worldMap(map)
{
    // Closing the window destroys it, and the image it holds with it, so no pointer to it may be
    // used after close.
    setAttribute(Qt::WA_DeleteOnClose);
    // Stays until openImageFile replaces it with the file's name.
    setWindowTitle(QStringLiteral("Untitled"));
    // The program's menu bar and its keys work while the window is in front.
    createControls(makeContentArea(this, kDesignSize, {64, 64}, {32000, 32000}));
    // The keys must match the object names set in createControls, since the controls are found by
    // those names.
    nameForScreenReaders(*this,
                         {{"detailsList", "Image details"},
                          {"imageCanvas", "Satellite image"},
                          {"imageScrollBar", "Scroll image"},
                          {"channelPopup", "Channel"}});
    // Must follow createControls, because it connects signals of the controls made there.
    bindHandlers();
    show();
}

// The controls, placed by satelliteViewerFrames for the size of the content
// area, and again whenever it changes; Tab follows them in reading order.
void SatelliteViewerWindow::createControls(QWidget *content)
{
    const auto named = [](QWidget *control, const char *name) { control->setObjectName(QLatin1String(name)); };
    detailsList = new QListWidget(content);
    detailsList->setUniformItemSizes(true);
    detailsList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    named(detailsList, "detailsList");
    imageCanvas = new Canvas(content);
    named(imageCanvas, "imageCanvas");
    imageScrollBar = new QScrollBar(Qt::Vertical, content);
    // A placeholder range until adjustScrollBar sets the maximum from the image's height; tracking
    // makes valueChanged fire while the thumb is dragged, so the picture follows it.
    imageScrollBar->setRange(0, 100);
    imageScrollBar->setSingleStep(1);
    imageScrollBar->setPageStep(20);
    imageScrollBar->setTracking(true);
    named(imageScrollBar, "imageScrollBar");
    channelPopup = new NamedPopup(content);
    // Row 0 is "A" and row 1 is "B"; channelChosen relies on this order.
    channelPopup->addItems({QStringLiteral("A"), QStringLiteral("B")});
    named(channelPopup, "channelPopup");
    mapBox = new QCheckBox(QStringLiteral("Map"), content);
    named(mapBox, "mapBox");

    // The filter on the content area is what lets eventFilter see its resizes.
    content->installEventFilter(this);
    // The first layout uses the current size; adjustScrollBar does nothing until an image is open.
    layOutControls();
}

bool SatelliteViewerWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == centralWidget() && event->type() == QEvent::Resize)
        runHandler(this, handler<&SatelliteViewerWindow::layOutControls>);
    // The base result is returned, so the resize is not swallowed and the widget still handles it.
    return QMainWindow::eventFilter(watched, event);
}

void SatelliteViewerWindow::layOutControls()
{
    const SatelliteViewerFrames frames = satelliteViewerFrames(centralWidget()->size());
    imageCanvas->setGeometry(frames.canvas);
    imageScrollBar->setGeometry(frames.scrollBar);
    channelPopup->setGeometry(frames.channelPopup);
    mapBox->setGeometry(frames.mapBox);
    detailsList->setGeometry(frames.detailsList);
    // Tab order follows positions, so it is redone after every move.
    setTabOrderByReading(centralWidget());
    // The canvas height may have changed, and the scroll maximum depends on it.
    adjustScrollBar();
}

void SatelliteViewerWindow::bindHandlers()
{
    bindHandler(imageScrollBar, &QScrollBar::valueChanged, this, handler<&SatelliteViewerWindow::scrolled>);
    bindHandler(channelPopup, &QComboBox::currentIndexChanged, this, handler<&SatelliteViewerWindow::channelChosen>);
    bindHandler(mapBox, &QCheckBox::toggled, this, handler<&SatelliteViewerWindow::mapToggled>);

    // Parented to the window, so Qt deletes it with the window.
    auto *events = new ControlEvents(this);
    events->bindPaint(imageCanvas, {this, handler<&SatelliteViewerWindow::paintImage>});
}

void SatelliteViewerWindow::openImageFile(const QString &path)
{
    qCDebug(lcImaging).noquote() << "Opening satellite image" << path;
    // The title names the file, so that each viewer and each message can be told apart.
    setWindowTitle(QFileInfo(path).fileName());
    SatelliteImageOpening opening = openSatelliteImage(path, m_worldMap);
    // Rows are added before the image is checked, so a failed open still lists what could be read.
    detailsList->addItems(opening.listRows);
    // On failure m_image stays empty, so paintImage draws nothing and adjustScrollBar leaves the
    // bar alone.
    if (!opening.image) {
        dialogLayer().message(this, opening.error);
        return;
    }
    m_image = std::move(opening.image);
    adjustScrollBar();
    imageCanvas->update();
    // The warning comes only after the picture is in place and repainting.
    if (!opening.warning.isEmpty())
        dialogLayer().message(this, opening.warning);
}

void SatelliteViewerWindow::adjustScrollBar()
{
    // With no image the previous maximum is kept.
    if (m_image)
        imageScrollBar->setMaximum(satelliteScrollMaximum(m_image->plain.height(), imageCanvas->height()));
}

void SatelliteViewerWindow::paintImage(QPainter &g)
{
    if (!m_image)
        return;
    const QImage &picture = m_withMap ? m_image->withMap : m_image->plain;
    // The source rectangle for the channel and top row is drawn unscaled at the canvas's origin.
    g.drawImage(QPoint(0, 0), picture, satelliteChannelArea(m_shownChannel, m_top, imageCanvas->size()));
}

void SatelliteViewerWindow::scrolled(int top)
{
    m_top = top;
    imageCanvas->update();
}

// The rows "A" and "B".
void SatelliteViewerWindow::channelChosen(int row)
{
    // Any row other than 1 shows channel A, including -1 when the popup has no current row.
    m_shownChannel = row == 1 ? SatelliteChannel::B : SatelliteChannel::A;
    imageCanvas->update();
}

void SatelliteViewerWindow::mapToggled(bool withMap)
{
    m_withMap = withMap;
    imageCanvas->update();
}

} // namespace rv
