#pragma once

#include "base/Settings.h"
#include "base/SingleWindow.h"
#include "base/UtcClock.h"
#include "base/WindowLife.h"
#include "schedule/broadcast/BroadcastListModel.h"
#include "schedule/broadcast/ProgrammableEntry.h"
#include "schedule/broadcast/StartAlert.h"
#include "schedule/broadcast/TuningSequence.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPoint>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <functional>
#include <optional>

class QAction;
class QMenu;

namespace rv {

class LogbookStore;
class ProcessRunner;
class TuningTarget;

// What the schedule window needs of the rest of the program.
struct BroadcastScheduleWindowServices {
    Settings &settings;
    LogbookStore &logbook;
    TuningTarget &tuningTarget; // the receive side
    ProcessRunner &processRunner;
    QString scheduleText;              // the schedule data, read once per run
    UtcClock clock = systemUtcClock(); // the current UTC time
    std::function<bool()> quitting{};  // whether the application is quitting (never, when empty)
    // Whether a programmable schedule window is open (none, when empty).
    std::function<bool()> programmableScheduleOpen{};
};

// The schedule window "Fax Transmission Schedules": every broadcast of the
// schedule data, those on the air first, with a slant correction per
// broadcast, a countdown to the selected broadcast's start with a desktop
// alert, and tuning to a double-clicked broadcast. Window number 1 of the
// placement memory; one at a time, made by the application's accessor.
//
// The rest of the program is reached through its services and through its
// signals, which the application connects.
class BroadcastScheduleWindow : public QMainWindow {
    Q_OBJECT
public:
    // Size of the content area as designed, and the smallest it may become.
    static constexpr QSize kDesignSize{650, 400};
    static constexpr QSize kMinimumSize{650, 200};
    static constexpr QSize kMaximumSize{32000, 32000};
    // How long a tuning command may run before it is stopped.
    static constexpr std::chrono::seconds kTuningCommandTimeLimit{30};

    BroadcastScheduleWindow(WindowCreation, const BroadcastScheduleWindowServices &services);
    ~BroadcastScheduleWindow() override;

    // The open step: the saved frame and the open flag, the list's columns,
    // the settings copied into the controls (whose handlers then run), and
    // the first rebuild of the list.
    void openStep();

    // The broadcast list and the selected row (null when none is selected).
    const BroadcastListModel &broadcasts() const { return m_model; }
    const BroadcastRow *selectedRow() const;
    int selectedRowNumber() const;
    // The tuning of a double-clicked broadcast.
    const TuningSequence &tuning() const { return m_tuning; }

signals:
    // A start alert to post as a desktop notification.
    void notificationRequested(const QString &title, const QString &subtitle, const QString &text);
    // KiwiSDR for the selected broadcast's frequency (kHz). While nothing is
    // connected, the KiwiSDR command is not offered.
    void kiwiSdrRequested(double kHz);
    // A broadcast to add to the open programmable schedule window.
    void programmableEntryOffered(const rv::ProgrammableEntry &entry);

private:
    // The form's controls: the window's own (tests reach them by name).
    QTableView *broadcastList = nullptr;
    QTimer *listTimer = nullptr;
    QLabel *alertCaption = nullptr;
    QLineEdit *alertSecondsField = nullptr;
    QLabel *secondsCaption = nullptr;
    QTimer *countdownTimer = nullptr;
    QLabel *alertStatusLabel = nullptr;
    QLabel *frequencyOffsetCaption = nullptr;
    QLineEdit *frequencyOffsetField = nullptr;
    QCheckBox *autoTuneBox = nullptr;
    QPushButton *publishedScheduleButton = nullptr;

    // The window's step of the menu-enabling pass, while it is in front.
    void enableMenuItems();

    // ---- Control event handlers -----------------------------------------------
    void tuneChosenBroadcast();
    // Fills `menu` for a context click at `position` of the list's viewport;
    // false (and an empty menu) when the click is on no row.
    bool buildBroadcastMenu(QMenu &menu, const QPoint &position);
    // Carries out the chosen item of that menu.
    bool broadcastMenuChosen(const QAction &hitItem);
    void listTick();
    void alertSecondsEdited();
    void countdownTick();
    void frequencyOffsetEdited();
    void autoTuneToggled();
    void openPublishedSchedule();

    // ---- Menu commands ----------------------------------------------------------
    bool closeCommand();
    bool copyFrequencyCommand();
    bool showKiwiSdrCommand();

    // Rebuilds the list for the current UTC time and titles the window with it.
    void updateList();

    void layOutWindow();
    void createControls();
    void bindHandlers();
    void addMenuCommands();
    // Fills the top strip from the settings, running no handler.
    void showSettings();
    void showTuningFailure(const QString &commandShown, const ProcessOutcome &outcome);
    // The list's skews changed: they are the setting.
    void storeSkews(const QStringList &skews);
    bool kiwiSdrConnected() const;

    Settings &m_settings;
    LogbookStore &m_logbook;
    UtcClock m_clock;
    std::function<bool()> m_programmableScheduleOpen;
    BroadcastListModel m_model;
    StartAlert m_alert;
    std::optional<BroadcastRow> m_contextRow; // the row of the latest context menu
    TuningSequence m_tuning;
    WindowLife m_life;
};

} // namespace rv
