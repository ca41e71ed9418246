// The schedule window's form, its life (open and close), its timers and the
// controls of its top strip.
#include "schedule/broadcast/BroadcastScheduleWindow.h"

#include "base/Browser.h"
#include "base/ColumnWidths.h"
#include "base/EdgeLocks.h"
#include "base/Frequency.h"
#include "base/Handler.h"
#include "base/ReadingOrder.h"
#include "base/WindowHelpers.h"
#include "schedule/broadcast/BroadcastActions.h"
#include "schedule/broadcast/BroadcastRowDelegate.h"
#include "schedule/broadcast/ScheduleData.h"
#include "schedule/broadcast/ScheduleValues.h"

#include <QHeaderView>
#include <QMenu>
#include <QSignalBlocker>

#include <algorithm>
#include <limits>

namespace rv {

namespace {

// The top strip keeps its left and top edges and the status label its top and right. The list
// holds all four, so it grows with the window.
constexpr EdgeLocks::Edges kLeftTop = EdgeLocks::Left | EdgeLocks::Top;
constexpr EdgeLocks::Edges kTopRight = EdgeLocks::Top | EdgeLocks::Right;
constexpr EdgeLocks::Edges kAllEdges = EdgeLocks::Left | EdgeLocks::Top | EdgeLocks::Right | EdgeLocks::Bottom;

// The preferences keep the alert lead in 32 bits; a longer lead never comes
// round anyway, so it is held at the largest one they keep.
int64_t storableLead(int64_t seconds)
{
    // For example, a lead of 5000000000 seconds is stored as 2147483647.
    return std::clamp<int64_t>(seconds, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
}

QLabel *makeLabel(const QString &text, QWidget *content)
{
    auto *label = new QLabel(text, content);
    // Labels are plain, unselectable and unfocusable, with black text whatever the window palette.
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
    // Timers start here, parented to the window, so they stop with it.
    timer->start();
    return timer;
}

template <class Control> Control *placed(Control *control, const char *name, QRect frame)
{
    // The object name is the key that nameForScreenReaders matches in the constructor.
    control->setObjectName(QLatin1String(name));
    control->setGeometry(frame);
    return control;
}

} // namespace

BroadcastScheduleWindow::BroadcastScheduleWindow(WindowCreation, const BroadcastScheduleWindowServices &services)
    : m_settings(services.settings), m_logbook(services.logbook), m_clock(services.clock),
      m_programmableScheduleOpen(services.programmableScheduleOpen),
      m_tuning(services.tuningTarget, services.processRunner),
      m_life(
          this, services.quitting, [this](bool) { m_model.storeSkewsFromRows(); }, kBroadcastScheduleWindowNumber,
          services.settings.windows)
{
    // The entries are parsed before the controls exist. Rows appear only when openStep calls
    // updateList.
    m_model.setEntries(scheduleEntries(services.scheduleText));
    layOutWindow();
    createControls();
    nameForScreenReaders(*this,
                         {{"broadcastList", "Broadcasts"},
                          {"alertSecondsField", "Alert seconds"},
                          {"frequencyOffsetField", "Frequency offset"}});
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

    // The list sits below the 30-pixel strip: 30 plus 370 fills the 400-pixel design height.
    broadcastList = placed(new QTableView(content), "broadcastList", {0, 30, 650, 370});
    broadcastList->setModel(&m_model);
    broadcastList->setItemDelegate(new BroadcastRowDelegate(broadcastList));
    broadcastList->setSelectionBehavior(QAbstractItemView::SelectRows);
    broadcastList->setSelectionMode(QAbstractItemView::SingleSelection);
    // A click on a selected cell or the edit key starts editing. The model's flags allow it only
    // in the Slant column.
    broadcastList->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    broadcastList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    broadcastList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    broadcastList->setContextMenuPolicy(Qt::CustomContextMenu);
    broadcastList->setTabKeyNavigation(false);
    broadcastList->setWordWrap(false);
    broadcastList->verticalHeader()->hide();
    broadcastList->horizontalHeader()->setSectionsMovable(false);
    broadcastList->horizontalHeader()->setSectionsClickable(false);
    edges->lock(broadcastList, kAllEdges);

    // The list is rebuilt each minute, so the in-progress split moves with the clock. A coarse
    // timer is enough for this.
    listTimer = makeTimer(60000, Qt::CoarseTimer, this);
    listTimer->setObjectName(QStringLiteral("listTimer"));

    alertCaption = placed(makeLabel(QStringLiteral("Alert:"), content), "alertCaption", {7, 8, 39, 16});
    alertSecondsField = placed(makeTextField(content), "alertSecondsField", {50, 5, 50, 22});
    alertSecondsField->setToolTip(QStringLiteral("Sends a notification this many seconds before a sked starts"));
    secondsCaption = placed(makeLabel(QStringLiteral("sec"), content), "secondsCaption", {105, 6, 30, 20});

    // The countdown must see every second, so it asks for a precise timer.
    countdownTimer = makeTimer(1000, Qt::PreciseTimer, this);
    countdownTimer->setObjectName(QStringLiteral("countdownTimer"));

    alertStatusLabel = placed(makeLabel(QStringLiteral("-"), content), "alertStatusLabel", {490, 6, 149, 20});
    edges->lock(alertStatusLabel, kTopRight);
    frequencyOffsetCaption =
        placed(makeLabel(QStringLiteral("Freq Offset:"), content), "frequencyOffsetCaption", {145, 6, 76, 20});
    frequencyOffsetField = placed(makeTextField(content), "frequencyOffsetField", {220, 5, 60, 22});
    frequencyOffsetField->setToolTip(QStringLiteral("Tuning offset added to carrier frequency, -1.9 is default"));
    autoTuneBox = placed(new QCheckBox(QStringLiteral("Auto Set Freq"), content), "autoTuneBox", {285, 6, 108, 20});
    autoTuneBox->setToolTip(QStringLiteral("Automatically set the frequency when a schedule starts"));
    publishedScheduleButton =
        placed(new QPushButton(QStringLiteral("Rfax"), content), "publishedScheduleButton", {405, 6, 50, 20});
    publishedScheduleButton->setAutoDefault(false);
    publishedScheduleButton->setDefault(false);
    publishedScheduleButton->setToolTip(QStringLiteral("Open the latest NOAA rfax.pdf file online"));

    const QList<QWidget *> strip{alertCaption,           alertSecondsField,    secondsCaption,
                                 frequencyOffsetCaption, frequencyOffsetField, autoTuneBox,
                                 publishedScheduleButton};
    for (QWidget *control : strip)
        edges->lock(control, kLeftTop);
    // Tab order follows the controls' reading order, not their creation order.
    setTabOrderByReading(content);
}

void BroadcastScheduleWindow::bindHandlers()
{
    bindHandler(broadcastList, &QAbstractItemView::doubleClicked, this,
                handler<&BroadcastScheduleWindow::tuneChosenBroadcast>);
    bindListMenu(broadcastList, {this, handler<&BroadcastScheduleWindow::buildBroadcastMenu>},
                 {this, handler<&BroadcastScheduleWindow::broadcastMenuChosen>});
    bindHandler(listTimer, &QTimer::timeout, this, handler<&BroadcastScheduleWindow::listTick>);
    bindHandler(alertSecondsField, &QLineEdit::textChanged, this,
                handler<&BroadcastScheduleWindow::alertSecondsEdited>);
    bindHandler(countdownTimer, &QTimer::timeout, this, handler<&BroadcastScheduleWindow::countdownTick>);
    bindHandler(frequencyOffsetField, &QLineEdit::textChanged, this,
                handler<&BroadcastScheduleWindow::frequencyOffsetEdited>);
    bindHandler(autoTuneBox, &QCheckBox::toggled, this, handler<&BroadcastScheduleWindow::autoTuneToggled>);
    bindHandler(publishedScheduleButton, &QPushButton::clicked, this,
                handler<&BroadcastScheduleWindow::openPublishedSchedule>);
    // Each skew change the model signals is written to the settings at once, not only on close.
    bindHandler(&m_model, &BroadcastListModel::storedSkewsChanged, this, handler<&BroadcastScheduleWindow::storeSkews>);
    bindHandler(&m_tuning, &TuningSequence::commandFinished, this,
                handler<&BroadcastScheduleWindow::showTuningFailure>);
}

void BroadcastScheduleWindow::storeSkews(const QStringList &skews)
{
    m_settings.schedule.broadcastSkews = skews;
}

// ---- Life ---------------------------------------------------------------------

void BroadcastScheduleWindow::openStep()
{
    m_life.opened();
    ColumnWidths::apply(broadcastList, BroadcastListModel::columnWidths());
    // The stored skews and the offset reach the model before updateList, so the first rebuild
    // already shows them.
    m_model.setStoredSkews(m_settings.schedule.broadcastSkews);
    m_model.setFrequencyOffset(m_settings.schedule.frequencyOffsetKHz);
    showSettings();
    updateList();
}

// The top strip shows the settings; no handler runs, so none is written back
// as its text reads.
void BroadcastScheduleWindow::showSettings()
{
    // Without the blockers, setText would fire frequencyOffsetEdited and alertSecondsEdited. They
    // would rebuild the list and write the parsed text back over the settings.
    const QSignalBlocker quietAlert(alertSecondsField);
    const QSignalBlocker quietOffset(frequencyOffsetField);
    const QSignalBlocker quietAutoSet(autoTuneBox);
    alertSecondsField->setText(QString::number(m_settings.schedule.alertLeadSeconds));
    frequencyOffsetField->setText(plainNumberText(m_settings.schedule.frequencyOffsetKHz));
    autoTuneBox->setChecked(m_settings.schedule.autoTune);
}

// ---- The list and the top strip ------------------------------------------------

void BroadcastScheduleWindow::updateList()
{
    // One clock reading serves both the title and the rows, so they agree on the minute.
    const QDateTime now = m_clock();
    setWindowTitle(broadcastListTitle(now));
    m_model.rebuild(now);
}

void BroadcastScheduleWindow::listTick()
{
    updateList();
}

void BroadcastScheduleWindow::alertSecondsEdited()
{
    // The text is parsed to an integer and clamped to 32 bits before it is stored.
    m_settings.schedule.alertLeadSeconds = storableLead(integerValue(alertSecondsField->text()));
}

void BroadcastScheduleWindow::countdownTick()
{
    // The tick gets the selected row, or nullptr when none is selected, together with one clock
    // reading and the stored lead.
    const AlertTick tick = m_alert.tick(selectedRow(), m_clock(), m_settings.schedule.alertLeadSeconds);
    if (tick.notification)
        emit notificationRequested(tick.notification->title, tick.notification->subtitle, tick.notification->text);
    alertStatusLabel->setText(tick.status);
}

void BroadcastScheduleWindow::frequencyOffsetEdited()
{
    // Each keystroke stores the parsed offset and rebuilds the list. Typing "-2" shows every
    // frequency at carrier minus 2.
    const double offset = frequencyValue(frequencyOffsetField->text());
    m_settings.schedule.frequencyOffsetKHz = offset;
    m_model.setFrequencyOffset(offset);
    updateList();
}

void BroadcastScheduleWindow::autoTuneToggled()
{
    m_settings.schedule.autoTune = autoTuneBox->isChecked();
}

void BroadcastScheduleWindow::openPublishedSchedule()
{
    openInBrowser(QUrl(BroadcastActions::publishedScheduleAddress()), this);
}

int BroadcastScheduleWindow::selectedRowNumber() const
{
    const QItemSelection selection = broadcastList->selectionModel()->selection();
    // The list allows a single selection only, so the first range's top is the selected row. An
    // empty selection gives -1, which row() turns into nullptr.
    return selection.isEmpty() ? -1 : selection.first().top();
}

const BroadcastRow *BroadcastScheduleWindow::selectedRow() const
{
    return m_model.row(selectedRowNumber());
}

} // namespace rv
