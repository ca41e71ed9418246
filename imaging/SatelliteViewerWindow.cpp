#include "imaging/SatelliteViewerWindow.h"

#include "base/Canvas.h"
#include "base/ControlEvents.h"
#include "base/Dialogs.h"
#include "base/EdgeLocks.h"
#include "base/Guarded.h"
#include "base/Log.h"
#include "base/NamedPopup.h"
#include "base/WindowHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>

namespace rv {

namespace {
constexpr EdgeLocks::Edges kLeftTop = EdgeLocks::Left | EdgeLocks::Top;
} // namespace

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

// The controls in tab order, each at its design frame, following the edges
// of the window that it is locked to: the canvas and its scroll bar take
// the window's height, less 40.
void SatelliteViewerWindow::createControls(QWidget *content)
{
    auto *locks = new EdgeLocks(content, kDesignSize);
    const auto place = [&](QWidget *control, const char *name, QRect frame, EdgeLocks::Edges edges) {
        control->setObjectName(QLatin1String(name));
        control->setGeometry(frame);
        locks->lock(control, edges);
    };

    m_list = new QListWidget(content);
    m_list->setUniformItemSizes(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    place(m_list, "detailsList", {1012, 255, 531, 777}, kLeftTop);
    m_canvas = new Canvas(content);
    place(m_canvas, "imageCanvas", {20, 20, 905, 1012}, kLeftTop | EdgeLocks::Bottom);
    m_scrollBar = new QScrollBar(Qt::Vertical, content);
    m_scrollBar->setRange(0, 100);
    m_scrollBar->setSingleStep(1);
    m_scrollBar->setPageStep(20);
    m_scrollBar->setTracking(true);
    place(m_scrollBar, "imageScrollBar", {925, 20, 15, 1012}, kLeftTop | EdgeLocks::Bottom);
    m_channel = new NamedPopup(content);
    m_channel->addItems({QStringLiteral("A"), QStringLiteral("B")});
    place(m_channel, "channelPopup", {960, 20, 80, 20}, kLeftTop);
    m_map = new QCheckBox(QStringLiteral("Map"), content);
    place(m_map, "mapBox", {1052, 21, 100, 20}, kLeftTop);

    setTabOrder(m_list, m_scrollBar);
    setTabOrder(m_scrollBar, m_channel);
    setTabOrder(m_channel, m_map);
}

void SatelliteViewerWindow::bindHandlers()
{
    const auto bind = [this](auto *sender, auto signal, const char *handlerName, auto handler) {
        connect(sender, signal, this, [this, handlerName, handler](auto value) {
            runHandler(handlerName, [this, handler, value] { (this->*handler)(value); });
        });
    };
    bind(m_scrollBar, &QScrollBar::valueChanged, "scrolled", &SatelliteViewerWindow::scrolled);
    bind(m_channel, &QComboBox::currentIndexChanged, "channelChosen", &SatelliteViewerWindow::channelChosen);
    bind(m_map, &QCheckBox::toggled, "mapToggled", &SatelliteViewerWindow::mapToggled);

    auto *events = new ControlEvents(this);
    events->bindPaint(m_canvas, "paintImage", std::bind_front(&SatelliteViewerWindow::paintImage, this));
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

void SatelliteViewerWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    runHandler("resized", [this] { adjustScrollBar(); });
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
