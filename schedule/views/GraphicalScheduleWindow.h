#pragma once

#include "base/SingleWindow.h"
#include "base/UtcClock.h"
#include "base/WindowLife.h"
#include "base/settings/ScheduleSettings.h"
#include "schedule/views/GraphicalSchedule.h"

#include <QMainWindow>

#include <cstdint>
#include <functional>

class QCheckBox;
class QPushButton;
class QTableView;
class QTimer;

namespace rv {

class LogbookStore;
class LoggedMinutesReader;
class ScheduleSource;

// What the graphical schedule needs of the rest of the program.
struct GraphicalScheduleServices {
    ScheduleSettings &schedule;
    WindowSettings &windows;
    LogbookStore &logbook;
    ScheduleSource &scheduleSource;
    UtcClock clock = systemUtcClock();
    std::function<bool()> quitting{}; // whether the application is quitting (never, when empty)
};

// The graphical schedule "Graphical Schedule and Loggings": one row per
// displayed frequency of the broadcast schedule, each with a 24-hour UTC time
// line of its scheduled and logged minutes and a marker at the current minute.
// The rows are built when the window opens and again when "Only show logged"
// is clicked: at once from the schedule and the logged minutes read last,
// then again once the logbook, read a slice at a time between other events,
// has been read anew. The time line moves on at every new UTC minute. Window
// number 3 of the placement memory; one at a time, made through its accessor.
class GraphicalScheduleWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr QSize kDesignSize{848, 400};
    static constexpr int kStripHeight = 39; // the strip of controls above the list

    GraphicalScheduleWindow(WindowCreation, const GraphicalScheduleServices &services);
    ~GraphicalScheduleWindow() override;

    // The open step: the filter from its setting, the rows, the saved frame
    // and the open flag.
    void openStep();

    // Whether the logbook is being read for the rows.
    bool readingLogbook() const;
    const GraphicalScheduleModel &rows() const { return *m_rows; }

private:
    // Once a second: the UTC time in the title, a repaint at a new minute.
    void clockTick();
    // Stores the filter setting and rebuilds the rows.
    void loggedOnlyToggled(bool checked);
    void openPublishedSchedule();
    // The logbook has been read: the rows are built again with what it logged.
    void showLoggedMinutes(const LoggedMinutes &minutes);

    // The form's controls: the window's own (tests reach them by name).
    QTableView *scheduleTable = nullptr;
    QCheckBox *loggedOnlyBox = nullptr;
    QTimer *clockTimer = nullptr;
    QPushButton *publishedScheduleButton = nullptr;

    void layOutWindow();
    void createControls();
    void bindHandlers();
    void showRows();
    // Rebuilds the rows from the schedule and the logged minutes read last,
    // and starts reading the whole logbook, after which they are built again.
    void readSchedule();

    ScheduleSettings &m_schedule;
    LogbookStore &m_logbook;
    ScheduleSource &m_scheduleSource;
    UtcClock m_clock;
    WindowLife m_life;
    GraphicalScheduleModel *m_rows = nullptr;
    LoggedMinutesReader *m_reader = nullptr;
    LoggedMinutes m_logged;
    int64_t m_lastMinute = 0; // the UTC minute of the hour that the last tick saw
};

} // namespace rv
