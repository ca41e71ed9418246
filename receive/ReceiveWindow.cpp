#include "receive/ReceiveWindow.h"

#include "base/ControlEvents.h"
#include "base/EdgeLocks.h"
#include "base/Guarded.h"
#include "base/MenuCommands.h"
#include "base/NamedPopup.h"
#include "base/ReadingOrder.h"
#include "receive/ReceiveControl.h"
#include "reception/ReceiverLinkDriver.h"

#include <QAction>
#include <QMenu>
#include <QPainter>

#include <limits>
#include <variant>

namespace rv {

namespace {

using Kind = ReceiveControlKind;

// ---- Controls of each kind, with their design values ------------------------

QWidget *makePopupMenu(const DesignValues &values, QWidget *content)
{
    auto *popup = new NamedPopup(content);
    popup->addItems(values.rows);
    return popup;
}

void setRange(QAbstractSlider *slider, const ControlRange &range)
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

QWidget *makeWidget(const ReceiveControl &spec, QWidget *content)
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

QObject *makeControl(const ReceiveControl &row, QObject *window, QWidget *content, EdgeLocks &edgeLocks)
{
    if (row.kind == Kind::Timer)
        return makeTimer(row.values, window);
    QWidget *widget = makeWidget(row, content);
    widget->setGeometry(row.frame);
    widget->setFocusPolicy(takesFocus(row.kind) ? Qt::StrongFocus : Qt::NoFocus);
    edgeLocks.lock(widget, row.locks);
    if (row.help)
        widget->setToolTip(QString::fromUtf8(row.help));
    if (row.spokenName)
        widget->setAccessibleName(QString::fromUtf8(row.spokenName));
    return widget;
}

// Fills the window's member that keeps the control, where it has one (the
// member pointer itself needs no access to the window's private parts).
template <class Control> void keep(ReceiveWindow &window, Control *ReceiveWindow::*member, QObject *made)
{
    window.*member = qobject_cast<Control *>(made);
    Q_ASSERT(window.*member);
}
void keep(ReceiveWindow &, std::monostate, QObject *) { }

} // namespace

ReceiveWindow::ReceiveWindow(WindowCreation, const ReceiveWindowServices &services)
    : m_settings(services.settings), m_life(this, services.quitting, [this](bool quitting) { closeStep(quitting); }),
      m_events(std::make_unique<ControlEvents>()),
      m_links(std::make_unique<ReceiverLinkDriver>(services.settings.links, services.engine)),
      m_session(services.settings, services.engine, services.logbook,
                {.show = [this](const ReceptionView &view) { showView(view); },
                 .sendToReceiver = [this](const QString &text) { sendSdrDxText(text); }})
{
    layOutWindow();
    createControls();
    bindHandlers();
    addMenuCommands();
    takeLinkReports();
}

ReceiveWindow::~ReceiveWindow() = default;

// The window's own design values: a resizable titled window whose content
// area is designed at 876 x 710 and never smaller than 876 x 600.
void ReceiveWindow::layOutWindow()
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

// Each control is made from its row of the control table, named and given
// its design values, help text and spoken name; the events are bound once
// the form is complete, so building it runs no handler. The keyboard moves
// through the controls in reading order.
void ReceiveWindow::createControls()
{
    QWidget *content = centralWidget();
    auto *edgeLocks = new EdgeLocks(content, kDesignSize);
    for (const ReceiveControl &row : receiveControls()) {
        QObject *made = makeControl(row, this, content, *edgeLocks);
        made->setObjectName(QLatin1String(row.name));
        std::visit([&](auto member) { keep(*this, member, made); }, row.kept);
    }
    setTabOrderByReading(content);
}

void ReceiveWindow::openStep()
{
    for (const ReceiveControl &row : receiveControls())
        if (row.opened.method)
            runHandler(this, row.opened);
    runGuarded(this, handler<&ReceiveWindow::openReception>);
}

// Empty, the label says nothing, to the eye or to a screen reader: it is hidden.
void ReceiveWindow::clearDebugInfo()
{
    debugInfoLabel->clear();
    debugInfoLabel->hide();
}

} // namespace rv
