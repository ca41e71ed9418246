/*
 * A window that edits one picture document. It lays its controls out at fixed design frames that
 * follow the content area's edges, binds the scroll bars, the rotation popup and the canvas's
 * paint, key and wheel events, and registers the copy and save menu commands. init opens the
 * document; before that succeeds, the handlers leave the picture alone. Painting renders only the
 * part of the edited picture the canvas shows into m_shown, and copy and save use a cached full
 * picture. Each cache remembers the settings it was built from, so a key or popup change is
 * noticed on the next paint or command by comparing settings.
 */
#include "imaging/ImageEditorWindow.h"

#include "base/Canvas.h"
#include "base/ControlEvents.h"
#include "base/Dialogs.h"
#include "base/EdgeLocks.h"
#include "base/Handler.h"
#include "base/MenuCommands.h"
#include "base/NamedPopup.h"
#include "base/ReadingOrder.h"
#include "base/Rotation.h"
#include "base/WindowHelpers.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>

namespace rv {

namespace {

using Edges = EdgeLocks::Edges;
// The popup and the labels keep their distance from the left and top edges and do not grow when
// the window is resized.
constexpr Edges kLeftTop = EdgeLocks::Left | EdgeLocks::Top;

// The range of 0 to 100 only holds until init sets the maximum to the loaded picture's size; the
// minimum stays 0.
QScrollBar *makeScrollBar(Qt::Orientation orientation, QWidget *parent)
{
    auto *bar = new QScrollBar(orientation, parent);
    bar->setRange(0, 100);
    bar->setSingleStep(1);
    bar->setPageStep(20);
    bar->setTracking(true);
    return bar;
}

QLabel *makeLabel(QWidget *parent)
{
    // The placeholder text stays until init calls showLabels.
    return new QLabel(QStringLiteral("Untitled"), parent);
}

} // namespace

ImageEditorWindow::ImageEditorWindow(const ReceiveSettings &receive) : m_receive(receive)
{
    // With this attribute, the close() in init after a failed open also deletes the window.
    setAttribute(Qt::WA_DeleteOnClose);
    layOutWindow();
    createControls();
    nameForScreenReaders(*this,
                         {{"imageCanvas", "Edited image"},
                          {"rotationPopup", "Rotation"},
                          {"horizontalScrollBar", "Scroll image sideways"},
                          {"verticalScrollBar", "Scroll image"}});
    // Handlers are bound only after createControls has made every control they refer to.
    bindHandlers();
    addMenuCommands();
    show();
}

// ---- Form ----------------------------------------------------------------

void ImageEditorWindow::layOutWindow()
{
    // The shared menu bar is attached first, so that menuWidget() below has a height to measure.
    MenuCommands::instance().attachMenuBar(this);
    auto *content = new QWidget(this);
    setCentralWidget(content);
    setWindowTitle(QStringLiteral("Untitled"));
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    const int menuBarHeight = menuWidget() ? menuWidget()->sizeHint().height() : 0;
    // The menu bar's height is added to the design height of 510, so the content area under it
    // starts at the design size.
    resize(kDesignSize.width(), kDesignSize.height() + menuBarHeight);
}

// The controls in tab order, each at its design frame, following the edges
// of the content area that it is locked to.
void ImageEditorWindow::createControls()
{
    QWidget *content = centralWidget();
    // The content is set to the design size before EdgeLocks is made, so the frames given to place
    // are read against that size.
    content->resize(kDesignSize);
    auto *locks = new EdgeLocks(content, kDesignSize);
    const auto place = [&](QWidget *control, const char *name, QRect frame, Edges edges) {
        control->setObjectName(QLatin1String(name));
        control->setGeometry(frame);
        locks->lock(control, edges);
    };

    imageCanvas = new Canvas(content);
    // StrongFocus lets the canvas take keyboard focus, which the editing keys need.
    imageCanvas->setFocusPolicy(Qt::StrongFocus);
    place(imageCanvas, "imageCanvas", {0, 46, 666, 444},
          EdgeLocks::Left | EdgeLocks::Top | EdgeLocks::Right | EdgeLocks::Bottom);
    horizontalScrollBar = makeScrollBar(Qt::Horizontal, content);
    place(horizontalScrollBar, "horizontalScrollBar", {0, 492, 666, 15},
          EdgeLocks::Left | EdgeLocks::Right | EdgeLocks::Bottom);
    verticalScrollBar = makeScrollBar(Qt::Vertical, content);
    place(verticalScrollBar, "verticalScrollBar", {668, 46, 15, 444},
          EdgeLocks::Top | EdgeLocks::Right | EdgeLocks::Bottom);
    rotationPopup = new NamedPopup(content);
    rotationPopup->addItems(kRotationChoices.texts());
    rotationPopup->setToolTip(QStringLiteral("Rotate image"));
    place(rotationPopup, "rotationPopup", {576, 20, 80, 20}, kLeftTop);
    shiftLabel = makeLabel(content);
    place(shiftLabel, "shiftLabel", {20, 21, 100, 20}, kLeftTop);
    slantLabel = makeLabel(content);
    place(slantLabel, "slantLabel", {151, 21, 100, 20}, kLeftTop);
    topLineLabel = makeLabel(content);
    place(topLineLabel, "topLineLabel", {263, 21, 100, 20}, kLeftTop);
    bottomLineLabel = makeLabel(content);
    place(bottomLineLabel, "bottomLineLabel", {375, 21, 100, 20}, kLeftTop);

    setTabOrderByReading(content);
    // The canvas starts with focus, so editing keys work without a click first.
    imageCanvas->setFocus();
}

// Qt's signals for the scroll bars and the popup; ControlEvents for the
// events Qt has no signal for (paint, keys, wheel).
void ImageEditorWindow::bindHandlers()
{
    bindHandler(horizontalScrollBar, &QScrollBar::valueChanged, this,
                handler<&ImageEditorWindow::scrolledHorizontally>);
    bindHandler(verticalScrollBar, &QScrollBar::valueChanged, this, handler<&ImageEditorWindow::scrolledVertically>);
    bindHandler(rotationPopup, &QComboBox::currentIndexChanged, this, handler<&ImageEditorWindow::rotationChosen>);

    // The window is the parent of ControlEvents, so it lives as long as the window does.
    auto *events = new ControlEvents(this);
    events->bindPaint(imageCanvas, {this, handler<&ImageEditorWindow::paintImage>});
    events->bindKeyDown(imageCanvas, {this, handler<&ImageEditorWindow::imageKeyPressed>});
    events->bindMouseWheel(imageCanvas, {this, handler<&ImageEditorWindow::imageWheeled>});
    // The wheel over the vertical bar goes through the same moveByWheel as the wheel over the
    // canvas, so both honour the invert setting.
    events->bindMouseWheel(verticalScrollBar, {this, handler<&ImageEditorWindow::verticalScrollWheeled>});
}

void ImageEditorWindow::addMenuCommands()
{
    MenuCommands &commands = MenuCommands::instance();
    commands.add(this, "EditCopyImage", &ImageEditorWindow::copyImageCommand);
    commands.add(this, "FileSaveEditedImage", &ImageEditorWindow::saveEditedImageCommand);
}

// ---- Opening ---------------------------------------------------------------

bool ImageEditorWindow::init(const QString &path)
{
    ImageEditOpening opening = ImageEditDocument::open(path);
    if (!opening.document) {
        // The error is shown before the window closes; the caller learns of the failure from the
        // false return.
        dialogLayer().message(this, opening.error);
        close();
        return false;
    }
    m_document = std::move(opening.document);
    // Each bar's maximum is the loaded picture's width or height in pixels; the scroll position is
    // then used in the edited picture's pixel coordinates when drawing.
    horizontalScrollBar->setMaximum(m_document->original().width());
    verticalScrollBar->setMaximum(m_document->original().height());
    showLabels();
    setWindowTitle(m_document->fileName());
    // A warning (for example, a file cut off) is shown after the window has its title and labels,
    // over a document that did open.
    if (!opening.warning.isEmpty())
        dialogLayer().message(this, opening.warning);
    return true;
}

QImage ImageEditorWindow::displayPicture()
{
    if (!m_document)
        return {};
    // m_pictureSettings starts empty, so the first call always renders; after that, a render
    // happens only when the settings differ from those of the cached picture.
    if (m_pictureSettings != m_document->settings()) {
        m_picture = m_document->picture();
        m_pictureSettings = m_document->settings();
    }
    return m_picture;
}

void ImageEditorWindow::showLabels()
{
    const EditLabels labels = m_document->labels();
    shiftLabel->setText(labels.shift);
    slantLabel->setText(labels.slant);
    topLineLabel->setText(labels.topLine);
    bottomLineLabel->setText(labels.bottomLine);
}

// ---- Control events ----------------------------------------------------------

void ImageEditorWindow::paintImage(QPainter &g)
{
    if (!m_document)
        return;
    // Only the size is worked out here; an empty crop draws nothing and leaves the canvas as it
    // is.
    const QSize size = editedPictureSize(m_document->original(), m_document->settings());
    if (size.isEmpty())
        return;
    // The zoom is read from the receive settings at each paint, so a zoom change there takes
    // effect on the next repaint.
    const ZoomedDrawing drawing = zoomedDrawing(size, m_receive.zoomFactor, m_scroll);
    buildShownPart(drawing);
    // drawImage scales the source rectangle of m_shown onto the zoomed target; only the visible
    // part of m_shown holds rendered pixels.
    g.drawImage(drawing.target, m_shown, drawing.source);
}

void ImageEditorWindow::buildShownPart(const ZoomedDrawing &drawing)
{
    // The visible part has a pixel's margin on each side, so scaled edges don't sample unbuilt
    // pixels.
    const QRect part = visiblePart(drawing, imageCanvas->size());
    const EditSettings &settings = m_document->settings();
    // If the settings are unchanged and the new view lies inside the part already built, scrolling
    // back within it costs nothing; m_shownSettings starts empty, so the first paint always
    // builds.
    if (m_shownSettings == settings && m_shownPart.contains(part))
        return;
    // Only the part built is ever drawn: the rest is not filled, so a crop
    // key, which changes the picture's size, does not touch all of it.
    if (m_shown.size() != drawing.source.size())
        m_shown = QImage(drawing.source.size(), QImage::Format_RGB32);
    renderEditedRegion(m_document->original(), settings, part, m_shown);
    m_shownSettings = settings;
    m_shownPart = part;
}

bool ImageEditorWindow::imageKeyPressed(int key, Qt::KeyboardModifiers modifiers)
{
    if (m_document) {
        // pressKey's answer is not used: the labels are rewritten and the canvas repainted for any
        // key.
        m_document->pressKey(key, modifiers);
        showLabels();
    }
    imageCanvas->update();
    return true;
}

// The wheel moves the vertical bar only, the other way round when so set;
// the bar keeps its value within its range.
bool ImageEditorWindow::moveByWheel(int deltaY)
{
    // setValue keeps the value within the bar's range and emits valueChanged only on a real
    // change, and that signal updates m_scroll through scrolledVertically. For example, at 30 with
    // deltaY 5 and inverting set, the bar goes to 25.
    verticalScrollBar->setValue(m_scroll.y() + (m_receive.invertScrollWheel ? -deltaY : deltaY));
    return false;
}

bool ImageEditorWindow::imageWheeled(int, int, int, int deltaY)
{
    return moveByWheel(deltaY);
}

bool ImageEditorWindow::verticalScrollWheeled(int, int, int, int deltaY)
{
    return moveByWheel(deltaY);
}

void ImageEditorWindow::scrolledHorizontally(int left)
{
    // m_scroll follows the bar, and the repaint reads it in zoomedDrawing.
    m_scroll.setX(left);
    imageCanvas->update();
}

void ImageEditorWindow::scrolledVertically(int top)
{
    m_scroll.setY(top);
    imageCanvas->update();
}

void ImageEditorWindow::rotationChosen(int row)
{
    // The popup's row becomes the quarter-turn count directly; the new settings make the next
    // paint rebuild m_shown, at a transposed size for odd turns.
    if (m_document)
        m_document->setRotation(row);
    imageCanvas->update();
}

// ---- Menu commands -------------------------------------------------------------

bool ImageEditorWindow::copyImageCommand()
{
    if (!m_document)
        return true;
    // The cached picture is reused when the settings have not changed since the last copy or save.
    const QImage picture = displayPicture();
    if (picture.isNull())
        dialogLayer().message(this, ImageEditDocument::emptyCropMessage());
    else
        QGuiApplication::clipboard()->setImage(picture);
    return true;
}

bool ImageEditorWindow::saveEditedImageCommand()
{
    if (!m_document)
        return true;
    // An empty crop is reported before the file dialog, so the user is not asked where to save
    // nothing.
    if (displayPicture().isNull()) {
        dialogLayer().message(this, ImageEditDocument::emptyCropMessage());
        return true;
    }
    // The source's name in the source's folder: accepting it replaces the source.
    const QString target =
        dialogLayer().saveFile(this, QStringLiteral("Save Edited Image"), m_document->path(), QString());
    // An empty name means the dialog was cancelled, and nothing is written.
    if (target.isEmpty())
        return true;
    // saveAs renders the picture again from the document rather than using the window's cache.
    const QString error = m_document->saveAs(target);
    if (!error.isEmpty())
        dialogLayer().message(this, error);
    return true;
}

} // namespace rv
