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
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Untitled"));
    // The program's menu bar and its keys work while the window is in front.
    createControls(makeContentArea(this, kDesignSize, {64, 64}, {32000, 32000}));
    nameForScreenReaders(*this,
                         {{"detailsList", "Image details"},
                          {"imageCanvas", "Satellite image"},
                          {"imageScrollBar", "Scroll image"},
                          {"channelPopup", "Channel"}});
    bindHandlers();
    show();
}

// The controls, placed by satelliteViewerFrames for the size of the content
// area, and again whenever it changes; Tab follows them in reading order.
void SatelliteViewerWindow::createControls(QWidget *content)
{
    const auto named = [](QWidget *control, const char *name) { control->setObjectName(QLatin1String(name)); };
    m_list = new QListWidget(content);
    m_list->setUniformItemSizes(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    named(m_list, "detailsList");
    m_canvas = new Canvas(content);
    named(m_canvas, "imageCanvas");
    m_scrollBar = new QScrollBar(Qt::Vertical, content);
    m_scrollBar->setRange(0, 100);
    m_scrollBar->setSingleStep(1);
    m_scrollBar->setPageStep(20);
    m_scrollBar->setTracking(true);
    named(m_scrollBar, "imageScrollBar");
    m_channel = new NamedPopup(content);
    m_channel->addItems({QStringLiteral("A"), QStringLiteral("B")});
    named(m_channel, "channelPopup");
    m_map = new QCheckBox(QStringLiteral("Map"), content);
    named(m_map, "mapBox");

    content->installEventFilter(this);
    layOutControls();
}

bool SatelliteViewerWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == centralWidget() && event->type() == QEvent::Resize)
        runHandler(this, handler<&SatelliteViewerWindow::layOutControls>);
    return QMainWindow::eventFilter(watched, event);
}

void SatelliteViewerWindow::layOutControls()
{
    const SatelliteViewerFrames frames = satelliteViewerFrames(centralWidget()->size());
    m_canvas->setGeometry(frames.canvas);
    m_scrollBar->setGeometry(frames.scrollBar);
    m_channel->setGeometry(frames.channelPopup);
    m_map->setGeometry(frames.mapBox);
    m_list->setGeometry(frames.detailsList);
    setTabOrderByReading(centralWidget());
    adjustScrollBar();
}

void SatelliteViewerWindow::bindHandlers()
{
    bindHandler(m_scrollBar, &QScrollBar::valueChanged, this, handler<&SatelliteViewerWindow::scrolled>);
    bindHandler(m_channel, &QComboBox::currentIndexChanged, this, handler<&SatelliteViewerWindow::channelChosen>);
    bindHandler(m_map, &QCheckBox::toggled, this, handler<&SatelliteViewerWindow::mapToggled>);

    auto *events = new ControlEvents(this);
    events->bindPaint(m_canvas, {this, handler<&SatelliteViewerWindow::paintImage>});
}

void SatelliteViewerWindow::openImageFile(const QString &path)
{
    qCDebug(lcImaging).noquote() << "Opening satellite image" << path;
    // The title names the file, so that each viewer and each message can be told apart.
    setWindowTitle(QFileInfo(path).fileName());
    SatelliteImageOpening opening = openSatelliteImage(path, m_worldMap);
    m_list->addItems(opening.listRows);
    if (!opening.image) {
        dialogLayer().message(this, opening.error);
        return;
    }
    m_image = std::move(opening.image);
    adjustScrollBar();
    m_canvas->update();
    if (!opening.warning.isEmpty())
        dialogLayer().message(this, opening.warning);
}

void SatelliteViewerWindow::adjustScrollBar()
{
    if (m_image)
        m_scrollBar->setMaximum(satelliteScrollMaximum(m_image->plain.height(), m_canvas->height()));
}

void SatelliteViewerWindow::paintImage(QPainter &g)
{
    if (!m_image)
        return;
    const QImage &picture = m_withMap ? m_image->withMap : m_image->plain;
    g.drawImage(QPoint(0, 0), picture, satelliteChannelArea(m_shownChannel, m_top, m_canvas->size()));
}

void SatelliteViewerWindow::scrolled(int top)
{
    m_top = top;
    m_canvas->update();
}

// The rows "A" and "B".
void SatelliteViewerWindow::channelChosen(int row)
{
    m_shownChannel = row == 1 ? SatelliteChannel::B : SatelliteChannel::A;
    m_canvas->update();
}

void SatelliteViewerWindow::mapToggled(bool withMap)
{
    m_withMap = withMap;
    m_canvas->update();
}

} // namespace rv
