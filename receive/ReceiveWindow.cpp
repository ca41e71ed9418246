#include "receive/ReceiveWindow.h"

#include "base/ControlEvents.h"
#include "base/EdgeLocks.h"
#include "base/Guarded.h"
#include "base/MenuCommands.h"
#include "base/Rotation.h"
#include "base/WindowHelpers.h"
#include "receive/ReceiveHelpTexts.h"
#include "reception/ReceiverLinkDriver.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <limits>

namespace rv {

namespace {

// ---- Controls and their design values -----------------------------------

enum class Kind {
    PopupMenu,
    Slider,
    ProgressBar,
    Timer,
    Canvas,
    Label,
    PushButton,
    CheckBox,
    VerticalScrollBar,
    HorizontalScrollBar,
    TextField,
};

constexpr EdgeLocks::Edges kLeftTop = EdgeLocks::Left | EdgeLocks::Top;
constexpr EdgeLocks::Edges kAllEdges = EdgeLocks::Left | EdgeLocks::Top | EdgeLocks::Right | EdgeLocks::Bottom;
constexpr EdgeLocks::Edges kRightColumn = EdgeLocks::Top | EdgeLocks::Right | EdgeLocks::Bottom;
constexpr EdgeLocks::Edges kBottomRow = EdgeLocks::Left | EdgeLocks::Right | EdgeLocks::Bottom;

// Value range of a slider, scroll bar or level meter; the arrow step is 1.
struct Range {
    int minimum = 0;
    int maximum = 0;
    int value = 0;
    int pageStep = 0;
};

struct DesignValues {
    QString text;     // caption of a button or check box, text of a label
    QStringList rows; // rows of a popup menu, row 0 selected
    Range range;
    Qt::Alignment alignment = Qt::AlignLeft; // of a label's text
    bool opaque = false;                     // a label that fills its background
    int periodMs = 0;                        // of a timer, which runs from its creation
};

DesignValues text(const char *caption, Qt::Alignment alignment = Qt::AlignLeft)
{
    DesignValues values;
    values.text = QString::fromUtf8(caption);
    values.alignment = alignment;
    return values;
}

// A label that fills its background.
DesignValues opaqueText(const char *caption)
{
    DesignValues values = text(caption);
    values.opaque = true;
    return values;
}

DesignValues rows(const QStringList &rows)
{
    DesignValues values;
    values.rows = rows;
    return values;
}

DesignValues range(int minimum, int maximum, int value, int pageStep = 0)
{
    DesignValues values;
    values.range = {minimum, maximum, value, pageStep};
    return values;
}

DesignValues period(int milliseconds)
{
    DesignValues values;
    values.periodMs = milliseconds;
    return values;
}

struct ControlSpec {
    const char *name;
    Kind kind;
    QRect frame; // in the content area; none for a timer
    EdgeLocks::Edges locks;
    int tabIndex; // the focus moves in ascending order
    DesignValues values = DesignValues();
};

// Every control of the form, in creation order.
const std::vector<ControlSpec> &controlSpecs()
{
    static const std::vector<ControlSpec> specs = {
        {"soundInputPopup", Kind::PopupMenu, {114, 20, 248, 20}, kLeftTop, 2},
        {"inputGainSlider", Kind::Slider, {560, 20, 90, 23}, kLeftTop, 6, range(0, 100, 100, 20)},
        {"inputLevelBar", Kind::ProgressBar, {430, 20, 70, 20}, kLeftTop, 7, range(0, 32767, 50)},
        {"statusTimer", Kind::Timer, {}, {}, 0, period(250)},
        {"faxImageCanvas", Kind::Canvas, {20, 219, 839, 475}, kAllEdges, 8},
        {"spectrumCaption", Kind::Label, {20, 52, 100, 20}, kLeftTop, 9, text("Spectrum:")},
        {"maxFrequencyLabel", Kind::Label, {180, 52, 81, 20}, kLeftTop, 10, text("-", Qt::AlignRight)},
        {"spectrumCanvas", Kind::Canvas, {20, 84, 246, 89}, kLeftTop, 11},
        {"slantLabel", Kind::Label, {532, 55, 100, 20}, kLeftTop, 12, text("Untitled", Qt::AlignHCenter)},
        {"slantRightLittleButton", Kind::PushButton, {642, 55, 50, 20}, kLeftTop, 13, text(">")},
        {"slantRightButton", Kind::PushButton, {704, 55, 50, 20}, kLeftTop, 14, text(">>")},
        {"slantRightLotButton", Kind::PushButton, {766, 55, 50, 20}, kLeftTop, 15, text(">>>")},
        {"slantLeftLittleButton", Kind::PushButton, {470, 56, 50, 20}, kLeftTop, 16, text("<")},
        {"slantLeftButton", Kind::PushButton, {411, 56, 50, 20}, kLeftTop, 17, text("<<")},
        {"slantLeftLotButton", Kind::PushButton, {349, 55, 50, 20}, kLeftTop, 18, text("<<<")},
        {"offsetLabel", Kind::Label, {532, 87, 100, 20}, kLeftTop, 19, text("Untitled", Qt::AlignHCenter)},
        {"shiftRightLittleButton", Kind::PushButton, {642, 87, 50, 20}, kLeftTop, 20, text(">")},
        {"shiftRightButton", Kind::PushButton, {704, 87, 50, 20}, kLeftTop, 21, text(">>")},
        {"shiftRightLotButton", Kind::PushButton, {766, 87, 50, 20}, kLeftTop, 22, text(">>>")},
        {"shiftLeftLittleButton", Kind::PushButton, {470, 87, 50, 20}, kLeftTop, 23, text("<")},
        {"shiftLeftButton", Kind::PushButton, {411, 87, 50, 20}, kLeftTop, 24, text("<<")},
        {"shiftLeftLotButton", Kind::PushButton, {349, 87, 50, 20}, kLeftTop, 25, text("<<<")},
        {"refreshTimer", Kind::Timer, {}, {}, 0, period(1000)},
        {"verticalScrollBar", Kind::VerticalScrollBar, {854, 219, 20, 475}, kRightColumn, 27, range(0, 4000, 0, 100)},
        {"zoomOutButton", Kind::PushButton, {377, 188, 80, 20}, kLeftTop, 28, text("Zoom Out")},
        {"zoomInButton", Kind::PushButton, {285, 188, 80, 20}, kLeftTop, 29, text("Zoom In")},
        {"clearButton", Kind::PushButton, {470, 188, 80, 20}, kLeftTop, 30, text("Clear")},
        {"modePopup", Kind::PopupMenu, {730, 20, 65, 20}, kLeftTop, 33, rows(ReceiveSettings::faxTypeChoices.texts())},
        {"iocPopup", Kind::PopupMenu, {660, 20, 65, 20}, kLeftTop, 34, rows(ReceiveSettings::iocChoices.texts())},
        {"autoSaveBox", Kind::CheckBox, {520, 120, 89, 20}, kLeftTop, 36, text("Auto Save")},
        {"autoModeBox", Kind::CheckBox, {455, 120, 57, 20}, kLeftTop, 37, text("Auto")},
        {"invertBox", Kind::CheckBox, {285, 120, 65, 20}, kLeftTop, 38, text("Invert")},
        {"saveFormatPopup",
         Kind::PopupMenu,
         {626, 120, 65, 20},
         kLeftTop,
         39,
         rows(SavingSettings::saveFormatChoices.texts())},
        {"saveButton", Kind::PushButton, {704, 120, 50, 20}, kLeftTop, 40, text("Save")},
        {"freeRunBox", Kind::CheckBox, {362, 120, 80, 20}, kLeftTop, 42, text("Free Run")},
        {"inputDeviceCaption", Kind::Label, {20, 20, 88, 20}, kLeftTop, 43, text("Input Device:")},
        {"volumeCaption", Kind::Label, {371, 20, 55, 20}, kLeftTop, 44, text("Volume:")},
        {"gainCaption", Kind::Label, {520, 20, 36, 21}, kLeftTop, 45, text("Gain:")},
        {"slantCaption", Kind::Label, {285, 55, 52, 20}, kLeftTop, 46, text("Slant:")},
        {"offsetCaption", Kind::Label, {285, 87, 52, 20}, kLeftTop, 47, text("Offset:")},
        {"startButton", Kind::PushButton, {562, 188, 80, 20}, kLeftTop, 50, text("Start")},
        {"stopButton", Kind::PushButton, {659, 188, 80, 20}, kLeftTop, 51, text("Stop")},
        {"horizontalScrollBar", Kind::HorizontalScrollBar, {20, 694, 838, 15}, kBottomRow, 52, range(0, 1838, 0, 100)},
        {"slantResetButton", Kind::PushButton, {828, 55, 30, 20}, kLeftTop, 53, text("R")},
        {"offsetResetButton", Kind::PushButton, {828, 87, 30, 20}, kLeftTop, 54, text("R")},
        {"lpmPopup", Kind::PopupMenu, {751, 188, 105, 20}, kLeftTop, 55, rows(ReceiveSettings::lpmChoices.texts())},
        {"rotationPopup", Kind::PopupMenu, {766, 120, 80, 20}, kLeftTop, 56, rows(kRotationChoices.texts())},
        {"scheduleButton", Kind::PushButton, {800, 20, 55, 20}, kLeftTop, 57, text("Sked")},
        {"rangeCorrectionBox", Kind::CheckBox, {285, 152, 133, 20}, kLeftTop, 58, text("Range Correction")},
        {"zoomResetButton", Kind::PushButton, {173, 188, 100, 20}, kLeftTop, 59, text("Zoom Reset")},
        {"frequencyField", Kind::TextField, {621, 151, 80, 22}, kLeftTop, 60},
        {"kHzCaption", Kind::Label, {710, 152, 32, 20}, kLeftTop, 61, opaqueText("kHz")},
        {"frequencyCaption", Kind::Label, {535, 152, 77, 20}, kLeftTop, 62, opaqueText("Frequency:")},
        {"clearFrequencyButton", Kind::PushButton, {750, 151, 55, 20}, kLeftTop, 63, text("Void")},
        {"debugInfoLabel", Kind::Label, {678, 0, 188, 20}, kLeftTop, 64, opaqueText("Untitled")},
    };
    return specs;
}

QWidget *makePopupMenu(const DesignValues &values, QWidget *content)
{
    auto *popup = new QComboBox(content);
    popup->addItems(values.rows);
    return popup;
}

void setRange(QAbstractSlider *slider, const Range &range)
{
    slider->setRange(range.minimum, range.maximum);
    slider->setValue(range.value);
    slider->setSingleStep(1);
    slider->setPageStep(range.pageStep);
    slider->setTracking(true);
}

QWidget *makeSlider(const DesignValues &values, QWidget *content)
{
    auto *slider = new QSlider(Qt::Horizontal, content);
    setRange(slider, values.range);
    slider->setTickPosition(QSlider::NoTicks);
    return slider;
}

QWidget *makeScrollBar(Qt::Orientation orientation, const DesignValues &values, QWidget *content)
{
    auto *scrollBar = new QScrollBar(orientation, content);
    setRange(scrollBar, values.range);
    return scrollBar;
}

QWidget *makeProgressBar(const DesignValues &values, QWidget *content)
{
    auto *meter = new QProgressBar(content);
    meter->setRange(values.range.minimum, values.range.maximum);
    meter->setValue(values.range.value);
    meter->setTextVisible(false);
    return meter;
}

QWidget *makeLabel(const DesignValues &values, QWidget *content)
{
    auto *label = new QLabel(values.text, content);
    label->setAlignment(values.alignment | Qt::AlignVCenter);
    label->setWordWrap(false);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    label->setAutoFillBackground(values.opaque);
    return label;
}

QWidget *makePushButton(const DesignValues &values, QWidget *content)
{
    auto *button = new QPushButton(values.text, content);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QWidget *makeTextField(QWidget *content)
{
    auto *field = new QLineEdit(content);
    field->setFrame(true);
    field->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    field->setMaxLength(std::numeric_limits<int>::max());
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    field->setPalette(palette);
    return field;
}

QWidget *makeWidget(const ControlSpec &spec, QWidget *content)
{
    switch (spec.kind) {
    case Kind::PopupMenu:
        return makePopupMenu(spec.values, content);
    case Kind::Slider:
        return makeSlider(spec.values, content);
    case Kind::ProgressBar:
        return makeProgressBar(spec.values, content);
    case Kind::Canvas:
        return new Canvas(content);
    case Kind::Label:
        return makeLabel(spec.values, content);
    case Kind::PushButton:
        return makePushButton(spec.values, content);
    case Kind::CheckBox:
        return new QCheckBox(spec.values.text, content);
    case Kind::VerticalScrollBar:
        return makeScrollBar(Qt::Vertical, spec.values, content);
    case Kind::HorizontalScrollBar:
        return makeScrollBar(Qt::Horizontal, spec.values, content);
    case Kind::TextField:
        return makeTextField(content);
    case Kind::Timer:
        break;
    }
    Q_UNREACHABLE();
}

// Controls that take the keyboard focus are tab stops; labels, the level
// meter and the canvases take none.
bool takesFocus(Kind kind)
{
    return kind != Kind::Label && kind != Kind::ProgressBar && kind != Kind::Canvas;
}

QTimer *makeTimer(const DesignValues &values, QObject *window)
{
    auto *timer = new QTimer(window);
    timer->setInterval(values.periodMs);
    timer->start();
    return timer;
}

} // namespace

ReceiveWindow::ReceiveWindow(WindowCreation, const ReceiveWindowServices &services)
    : m_settings(services.settings), m_quitting(services.quitting), m_events(std::make_unique<ControlEvents>()),
      m_links(std::make_unique<ReceiverLinkDriver>(services.settings.links, services.engine)),
      m_session(services.settings, services.engine, services.logbook,
                {.show = [this](const ReceptionView &view) { Show(view); },
                 .sendToReceiver = [this](const QString &text) { SendSdrDxMessage(text); }})
{
    Layout();
    CreateControls();
    BindHandlers();
    AddMenuHandlers();
    TakeLinkReports();
}

ReceiveWindow::~ReceiveWindow() = default;

// The window's own design values: a resizable titled window whose content
// area is designed at 876 x 710 and never smaller than 876 x 600.
void ReceiveWindow::Layout()
{
    MenuCommands::instance().attachMenuBar(this);
    auto *content = new QWidget(this);
    content->setMinimumSize(kMinimumSize);
    content->setMaximumSize(kMaximumSize);
    setCentralWidget(content);
    setWindowTitle(QStringLiteral("Korvane ZO Rivadur Evu"));
    const int menuBarHeight = menuWidget() ? menuWidget()->sizeHint().height() : 0;
    resize(kDesignSize.width(), kDesignSize.height() + menuBarHeight);
}

// Each control is created, named and given its design values and help text;
// the events are bound once the form is complete, so building it runs no handler.
void ReceiveWindow::CreateControls()
{
    QWidget *content = centralWidget();
    auto *edgeLocks = new EdgeLocks(content, kDesignSize);
    std::vector<std::pair<int, QWidget *>> tabStops;
    for (const ControlSpec &spec : controlSpecs()) {
        if (spec.kind == Kind::Timer) {
            makeTimer(spec.values, this)->setObjectName(QLatin1String(spec.name));
        } else {
            QWidget *widget = makeWidget(spec, content);
            widget->setObjectName(QLatin1String(spec.name));
            widget->setGeometry(spec.frame);
            widget->setFocusPolicy(takesFocus(spec.kind) ? Qt::StrongFocus : Qt::NoFocus);
            edgeLocks->lock(widget, spec.locks);
            if (takesFocus(spec.kind))
                tabStops.emplace_back(spec.tabIndex, widget);
            widget->setToolTip(ReceiveHelpTexts::forControl(spec.name));
        }
    }
    setTabOrder(tabStops);
    nameControlsForScreenReaders();
    keepControls();
}

// The slant and offset buttons are named as the Control menu's items that do
// the same.
void ReceiveWindow::nameControlsForScreenReaders()
{
    nameForScreenReaders(*this,
                         {{"soundInputPopup", "Input device"},
                          {"inputGainSlider", "Gain"},
                          {"inputLevelBar", "Volume"},
                          {"faxImageCanvas", "Received image"},
                          {"spectrumCanvas", "Spectrum"},
                          {"slantRightLittleButton", "Slant Right"},
                          {"slantRightButton", "Slant Right More"},
                          {"slantRightLotButton", "Slant Right Most"},
                          {"slantLeftLittleButton", "Slant Left"},
                          {"slantLeftButton", "Slant Left More"},
                          {"slantLeftLotButton", "Slant Left Most"},
                          {"shiftRightLittleButton", "Shift Right"},
                          {"shiftRightButton", "Shift Right More"},
                          {"shiftRightLotButton", "Shift Right Most"},
                          {"shiftLeftLittleButton", "Shift Left"},
                          {"shiftLeftButton", "Shift Left More"},
                          {"shiftLeftLotButton", "Shift Left Most"},
                          {"slantResetButton", "Reset Slant"},
                          {"offsetResetButton", "Reset Offset"},
                          {"verticalScrollBar", "Scroll image"},
                          {"horizontalScrollBar", "Scroll image sideways"},
                          {"modePopup", "Mode"},
                          {"iocPopup", "IOC"},
                          {"saveFormatPopup", "Save format"},
                          {"lpmPopup", "Lines per minute"},
                          {"rotationPopup", "Rotation"},
                          {"frequencyField", "Frequency"}});
}

void ReceiveWindow::keepControls()
{
    soundInputPopup = control<QComboBox>("soundInputPopup");
    inputGainSlider = control<QSlider>("inputGainSlider");
    inputLevelBar = control<QProgressBar>("inputLevelBar");
    statusTimer = control<QTimer>("statusTimer");
    faxImageCanvas = control<Canvas>("faxImageCanvas");
    spectrumCaption = control<QLabel>("spectrumCaption");
    maxFrequencyLabel = control<QLabel>("maxFrequencyLabel");
    spectrumCanvas = control<Canvas>("spectrumCanvas");
    slantLabel = control<QLabel>("slantLabel");
    slantRightLittleButton = control<QPushButton>("slantRightLittleButton");
    slantRightButton = control<QPushButton>("slantRightButton");
    slantRightLotButton = control<QPushButton>("slantRightLotButton");
    slantLeftLittleButton = control<QPushButton>("slantLeftLittleButton");
    slantLeftButton = control<QPushButton>("slantLeftButton");
    slantLeftLotButton = control<QPushButton>("slantLeftLotButton");
    offsetLabel = control<QLabel>("offsetLabel");
    shiftRightLittleButton = control<QPushButton>("shiftRightLittleButton");
    shiftRightButton = control<QPushButton>("shiftRightButton");
    shiftRightLotButton = control<QPushButton>("shiftRightLotButton");
    shiftLeftLittleButton = control<QPushButton>("shiftLeftLittleButton");
    shiftLeftButton = control<QPushButton>("shiftLeftButton");
    shiftLeftLotButton = control<QPushButton>("shiftLeftLotButton");
    refreshTimer = control<QTimer>("refreshTimer");
    verticalScrollBar = control<QScrollBar>("verticalScrollBar");
    zoomOutButton = control<QPushButton>("zoomOutButton");
    zoomInButton = control<QPushButton>("zoomInButton");
    clearButton = control<QPushButton>("clearButton");
    modePopup = control<QComboBox>("modePopup");
    iocPopup = control<QComboBox>("iocPopup");
    autoSaveBox = control<QCheckBox>("autoSaveBox");
    autoModeBox = control<QCheckBox>("autoModeBox");
    invertBox = control<QCheckBox>("invertBox");
    saveFormatPopup = control<QComboBox>("saveFormatPopup");
    saveButton = control<QPushButton>("saveButton");
    freeRunBox = control<QCheckBox>("freeRunBox");
    inputDeviceCaption = control<QLabel>("inputDeviceCaption");
    volumeCaption = control<QLabel>("volumeCaption");
    gainCaption = control<QLabel>("gainCaption");
    slantCaption = control<QLabel>("slantCaption");
    offsetCaption = control<QLabel>("offsetCaption");
    startButton = control<QPushButton>("startButton");
    stopButton = control<QPushButton>("stopButton");
    horizontalScrollBar = control<QScrollBar>("horizontalScrollBar");
    slantResetButton = control<QPushButton>("slantResetButton");
    offsetResetButton = control<QPushButton>("offsetResetButton");
    lpmPopup = control<QComboBox>("lpmPopup");
    rotationPopup = control<QComboBox>("rotationPopup");
    scheduleButton = control<QPushButton>("scheduleButton");
    rangeCorrectionBox = control<QCheckBox>("rangeCorrectionBox");
    zoomResetButton = control<QPushButton>("zoomResetButton");
    frequencyField = control<QLineEdit>("frequencyField");
    kHzCaption = control<QLabel>("kHzCaption");
    frequencyCaption = control<QLabel>("frequencyCaption");
    clearFrequencyButton = control<QPushButton>("clearFrequencyButton");
    debugInfoLabel = control<QLabel>("debugInfoLabel");
}

void ReceiveWindow::setTabOrder(const std::vector<std::pair<int, QWidget *>> &tabStops)
{
    auto ordered = tabStops;
    std::sort(ordered.begin(), ordered.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (std::size_t i = 1; i < ordered.size(); ++i)
        QWidget::setTabOrder(ordered[i - 1].second, ordered[i].second);
}

void ReceiveWindow::Event_Open()
{
    runHandler("clearDebugInfo", [this] { clearDebugInfo(); });
    runGuarded("Event_Open", [this] { OpenReception(); });
}

// The close request never keeps the window open when it fails.
void ReceiveWindow::closeEvent(QCloseEvent *event)
{
    bool keepOpen = false;
    ControlEvents::run("Event_CancelClose", [&] { keepOpen = Event_CancelClose(m_quitting && m_quitting()); });
    event->setAccepted(!keepOpen);
}

void ReceiveWindow::clearDebugInfo()
{
    debugInfoLabel->clear();
}

} // namespace rv
