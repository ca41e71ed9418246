// The schedule window's form, its life (open and close), its timers and the
// controls of its top strip.
#include "schedule/broadcast/BroadcastScheduleWindow.h"

#include "base/Browser.h"
#include "base/ColumnWidths.h"
#include "base/EdgeLocks.h"
#include "base/Frequency.h"
#include "base/Guarded.h"
#include "base/WindowHelpers.h"
#include "schedule/broadcast/BroadcastActions.h"
#include "schedule/broadcast/BroadcastRowDelegate.h"
#include "schedule/broadcast/ScheduleData.h"
#include "schedule/broadcast/ScheduleValues.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QMenu>
#include <QSignalBlocker>

#include <algorithm>
#include <limits>

namespace rv {

namespace {

constexpr EdgeLocks::Edges kLeftTop = EdgeLocks::Left | EdgeLocks::Top;
constexpr EdgeLocks::Edges kTopRight = EdgeLocks::Top | EdgeLocks::Right;
constexpr EdgeLocks::Edges kAllEdges = EdgeLocks::Left | EdgeLocks::Top | EdgeLocks::Right | EdgeLocks::Bottom;

// The preferences keep the alert lead in 32 bits; a longer lead never comes
// round anyway, so it is held at the largest one they keep.
int64_t storableLead(int64_t seconds)
{
    return std::clamp<int64_t>(seconds, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
}

QLabel *makeLabel(const QString &text, QWidget *content)
{
    auto *label = new QLabel(text, content);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setFocusPolicy(Qt::NoFocus);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    return label;
}

QLineEdit *makeTextField(QWidget *content)
{
    auto *field = new QLineEdit(content);
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    field->setPalette(palette);
    return field;
}

QTimer *makeTimer(int milliseconds, Qt::TimerType type, QObject *window)
{
    auto *timer = new QTimer(window);
    timer->setTimerType(type);
    timer->setInterval(milliseconds);
    timer->start();
    return timer;
}

template <class Control> Control *placed(Control *control, const char *name, QRect frame)
{
    control->setObjectName(QLatin1String(name));
    control->setGeometry(frame);
    return control;
}

} // namespace

BroadcastScheduleWindow::BroadcastScheduleWindow(WindowCreation, const BroadcastScheduleWindowServices &services)
    : m_settings(services.settings), m_logbook(services.logbook), m_clock(services.clock),
      m_quitting(services.quitting), m_programmableScheduleOpen(services.programmableScheduleOpen),
      m_tuning(services.tuningTarget, services.processRunner),
      m_placement(this, kBroadcastScheduleWindowNumber, services.settings.windows)
{
    m_model.setEntries(scheduleEntries(services.scheduleText));
    layOutWindow();
    createControls();
    nameForScreenReaders(
        *this,
        {{"Listbox1", "Broadcasts"}, {"TextFieldAlert", "Alert seconds"}, {"TextFieldFreqOffset", "Frequency offset"}});
    bindHandlers();
    addMenuCommands();
    show();
}

BroadcastScheduleWindow::~BroadcastScheduleWindow() = default;

// A resizable titled window whose content area is designed at 650 x 400 and
// never smaller than 650 x 200.
void BroadcastScheduleWindow::layOutWindow()
{
    makeContentArea(this, kDesignSize, kMinimumSize, kMaximumSize);
    setWindowTitle(QStringLiteral("Fax Transmission Schedules"));
}

void BroadcastScheduleWindow::createControls()
{
    QWidget *content = centralWidget();
    auto *edges = new EdgeLocks(content, kDesignSize);

    Listbox1 = placed(new QTableView(content), "Listbox1", {0, 30, 650, 370});
    Listbox1->setModel(&m_model);
    Listbox1->setItemDelegate(new BroadcastRowDelegate(Listbox1));
    Listbox1->setSelectionBehavior(QAbstractItemView::SelectRows);
    Listbox1->setSelectionMode(QAbstractItemView::SingleSelection);
    Listbox1->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    Listbox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Listbox1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Listbox1->setContextMenuPolicy(Qt::CustomContextMenu);
    Listbox1->setTabKeyNavigation(false);
    Listbox1->setWordWrap(false);
    Listbox1->verticalHeader()->hide();
    Listbox1->horizontalHeader()->setSectionsMovable(false);
    Listbox1->horizontalHeader()->setSectionsClickable(false);
    edges->lock(Listbox1, kAllEdges);

    Timer1 = makeTimer(60000, Qt::CoarseTimer, this);
    Timer1->setObjectName(QStringLiteral("Timer1"));

    Label1 = placed(makeLabel(QStringLiteral("Alert:"), content), "Label1", {7, 8, 39, 16});
    TextFieldAlert = placed(makeTextField(content), "TextFieldAlert", {50, 5, 50, 22});
    TextFieldAlert->setToolTip(QStringLiteral("Sends a notification this many seconds before a sked starts"));
    Label2 = placed(makeLabel(QStringLiteral("sec"), content), "Label2", {105, 6, 30, 20});

    // The countdown must see every second, so it asks for a precise timer.
    Timer2 = makeTimer(1000, Qt::PreciseTimer, this);
    Timer2->setObjectName(QStringLiteral("Timer2"));

    LabelAlertStatus = placed(makeLabel(QStringLiteral("-"), content), "LabelAlertStatus", {490, 6, 149, 20});
    edges->lock(LabelAlertStatus, kTopRight);
    Label3 = placed(makeLabel(QStringLiteral("Freq Offset:"), content), "Label3", {145, 6, 76, 20});
    TextFieldFreqOffset = placed(makeTextField(content), "TextFieldFreqOffset", {220, 5, 60, 22});
    TextFieldFreqOffset->setToolTip(QStringLiteral("Tuning offset added to carrier frequency, -1.9 is default"));
    CheckBoxAutoSetFreq =
        placed(new QCheckBox(QStringLiteral("Auto Set Freq"), content), "CheckBoxAutoSetFreq", {285, 6, 108, 20});
    CheckBoxAutoSetFreq->setToolTip(QStringLiteral("Automatically set the frequency when a schedule starts"));
    PushButtonRfax = placed(new QPushButton(QStringLiteral("Rfax"), content), "PushButtonRfax", {405, 6, 50, 20});
    PushButtonRfax->setAutoDefault(false);
    PushButtonRfax->setDefault(false);
    PushButtonRfax->setToolTip(QStringLiteral("Open the latest NOAA rfax.pdf file online"));

    const QList<QWidget *> strip{
        Label1, TextFieldAlert, Label2, Label3, TextFieldFreqOffset, CheckBoxAutoSetFreq, PushButtonRfax};
    for (QWidget *control : strip)
        edges->lock(control, kLeftTop);
    QWidget::setTabOrder(Listbox1, TextFieldAlert);
    QWidget::setTabOrder(TextFieldAlert, TextFieldFreqOffset);
    QWidget::setTabOrder(TextFieldFreqOffset, CheckBoxAutoSetFreq);
    QWidget::setTabOrder(CheckBoxAutoSetFreq, PushButtonRfax);
}

void BroadcastScheduleWindow::bindHandlers()
{
    auto bind = [this](auto *sender, auto signal, const char *name, void (BroadcastScheduleWindow::*handler)()) {
        connect(sender, signal, this,
                [this, name, handler] { runHandler(name, [this, handler] { (this->*handler)(); }); });
    };
    bind(Listbox1, &QAbstractItemView::doubleClicked, "Listbox1_DoubleClick",
         &BroadcastScheduleWindow::Listbox1_DoubleClick);
    connect(Listbox1, &QWidget::customContextMenuRequested, this, [this](const QPoint &position) {
        runHandler("Listbox1_ConstructContextualMenu", [this, position] {
            QMenu menu(this);
            if (!Listbox1_ConstructContextualMenu(menu, position.x(), position.y()))
                return;
            if (QAction *chosen = menu.exec(Listbox1->viewport()->mapToGlobal(position)))
                runHandler("Listbox1_ContextualMenuAction", [this, chosen] { Listbox1_ContextualMenuAction(*chosen); });
        });
    });
    bind(Timer1, &QTimer::timeout, "Timer1_Action", &BroadcastScheduleWindow::Timer1_Action);
    bind(TextFieldAlert, &QLineEdit::textChanged, "TextFieldAlert_TextChange",
         &BroadcastScheduleWindow::TextFieldAlert_TextChange);
    bind(Timer2, &QTimer::timeout, "Timer2_Action", &BroadcastScheduleWindow::Timer2_Action);
    bind(TextFieldFreqOffset, &QLineEdit::textChanged, "TextFieldFreqOffset_TextChange",
         &BroadcastScheduleWindow::TextFieldFreqOffset_TextChange);
    bind(CheckBoxAutoSetFreq, &QCheckBox::toggled, "CheckBoxAutoSetFreq_Action",
         &BroadcastScheduleWindow::CheckBoxAutoSetFreq_Action);
    bind(PushButtonRfax, &QPushButton::clicked, "PushButtonRfax_Action",
         &BroadcastScheduleWindow::PushButtonRfax_Action);

    connect(&m_model, &BroadcastListModel::storedSkewsChanged, this,
            [this](const QStringList &skews) { m_settings.schedule.broadcastSkews = skews; });
    connect(&m_tuning, &TuningSequence::commandFinished, this, &BroadcastScheduleWindow::showTuningFailure);
}

// ---- Life ---------------------------------------------------------------------

void BroadcastScheduleWindow::openStep()
{
    runHandler("openStep", [this] {
        m_placement.openStep();
        ColumnWidths::apply(Listbox1, BroadcastListModel::columnWidths());
        m_model.setStoredSkews(m_settings.schedule.broadcastSkews);
        m_model.setFrequencyOffset(m_settings.schedule.frequencyOffsetKHz);
        showSettings();
        updateList();
    });
}

// The top strip shows the settings; no handler runs, so none is written back
// as its text reads.
void BroadcastScheduleWindow::showSettings()
{
    const QSignalBlocker quietAlert(TextFieldAlert);
    const QSignalBlocker quietOffset(TextFieldFreqOffset);
    const QSignalBlocker quietAutoSet(CheckBoxAutoSetFreq);
    TextFieldAlert->setText(QString::number(m_settings.schedule.alertLeadSeconds));
    TextFieldFreqOffset->setText(plainNumberText(m_settings.schedule.frequencyOffsetKHz));
    CheckBoxAutoSetFreq->setChecked(m_settings.schedule.autoTune);
}

bool BroadcastScheduleWindow::closeStep(bool quitting)
{
    m_placement.closeStep(quitting);
    m_model.storeSkewsFromRows();
    return false;
}

void BroadcastScheduleWindow::closeEvent(QCloseEvent *event)
{
    runHandler("closeStep", [this] { closeStep(m_quitting && m_quitting()); });
    event->accept();
}

// ---- The list and the top strip ------------------------------------------------

void BroadcastScheduleWindow::updateList()
{
    const QDateTime now = m_clock();
    setWindowTitle(broadcastListTitle(now));
    m_model.rebuild(now);
}

void BroadcastScheduleWindow::Timer1_Action()
{
    updateList();
}

void BroadcastScheduleWindow::TextFieldAlert_TextChange()
{
    m_settings.schedule.alertLeadSeconds = storableLead(integerValue(TextFieldAlert->text()));
}

void BroadcastScheduleWindow::Timer2_Action()
{
    const AlertTick tick = m_alert.tick(selectedRow(), m_clock(), m_settings.schedule.alertLeadSeconds);
    if (tick.notification)
        emit notificationRequested(tick.notification->title, tick.notification->subtitle, tick.notification->text);
    LabelAlertStatus->setText(tick.status);
}

void BroadcastScheduleWindow::TextFieldFreqOffset_TextChange()
{
    const double offset = frequencyValue(TextFieldFreqOffset->text());
    m_settings.schedule.frequencyOffsetKHz = offset;
    m_model.setFrequencyOffset(offset);
    updateList();
}

void BroadcastScheduleWindow::CheckBoxAutoSetFreq_Action()
{
    m_settings.schedule.autoTune = CheckBoxAutoSetFreq->isChecked();
}

void BroadcastScheduleWindow::PushButtonRfax_Action()
{
    openInBrowser(QUrl(BroadcastActions::publishedScheduleAddress()), this);
}

int BroadcastScheduleWindow::selectedRowNumber() const
{
    const QItemSelection selection = Listbox1->selectionModel()->selection();
    return selection.isEmpty() ? -1 : selection.first().top();
}

const BroadcastRow *BroadcastScheduleWindow::selectedRow() const
{
    return m_model.row(selectedRowNumber());
}

} // namespace rv
