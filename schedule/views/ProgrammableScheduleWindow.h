#pragma once

#include "base/FileType.h"
#include "base/SingleWindow.h"
#include "base/UtcClock.h"
#include "base/WindowLife.h"
#include "base/settings/ScheduleSettings.h"
#include "schedule/broadcast/TuningSequence.h"
#include "schedule/views/ProgScheduleModel.h"
#include "schedule/views/ProgScheduleTrigger.h"

#include <QMainWindow>

#include <functional>

class QMenu;
class QTableView;
class QTimer;

namespace rv {

class ProcessRunner;
class TuningTarget;

// What the programmable schedule needs of the rest of the program.
struct ProgScheduleServices {
    ScheduleSettings &schedule;
    WindowSettings &windows;
    TuningTarget &tuning;
    ProcessRunner &runner;
    FileType textType; // offered by the save dialog
    UtcClock clock = systemUtcClock();
    std::function<bool()> quitting{}; // whether the application is quitting (never, when empty)
};

// The programmable schedule: a list of timed tuning entries that the user
// edits, sorts by a click on a heading, and keeps in a file of its own; once
// a second the due entry tunes the receiver while automatic frequency setting
// is on. The application's New and Open commands make one at a time; it is
// never reopened at start-up and closes without asking to save. Window number
// 4 of the placement memory.
class ProgrammableScheduleWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr QSize kDesignSize{600, 400};

    ProgrammableScheduleWindow(WindowCreation, const ProgScheduleServices &services);
    ~ProgrammableScheduleWindow() override;

    // The open step: the list's widths, headings and editing, the saved frame
    // and the open flag.
    void openStep();

    // Appends the entries of a programmable schedule file. The file becomes
    // the one Save writes to only when it was read and gave entries or held
    // nothing; a file that could not be read (or is no text, or too large)
    // or gave nothing usable is reported and not bound.
    void openScheduleFile(const QString &path);
    // Appends an entry (the broadcast schedule's "add" command).
    void addRow(const ProgrammableEntry &entry);

    const ProgScheduleModel &entries() const { return *m_model; }
    // The file Save writes to; empty while none is bound.
    const QString &boundFile() const { return m_ourFile; }

signals:
    // The window is closing; it is gone once control returns to the event loop.
    void closing();

private:
    // The form's controls: the window's own (tests reach them by name).
    QTableView *entryList = nullptr;
    QTimer *triggerTimer = nullptr;

    // Once a second: the UTC time in the title, then the due entry fired.
    void triggerTick();
    // Fills `menu` for a context click at `position` (viewport coordinates)
    // on the list; false, with nothing added, off the rows.
    bool buildEntryMenu(QMenu &menu, const QPoint &position);
    void entryMenuChosen(const QAction &chosen);

    // Writes the entries to the bound file, or to one the user chooses while
    // none is bound. A bound file that held lines which are no entries is
    // not overwritten silently: the user chooses another file, agrees to
    // drop those lines, or cancels.
    bool saveProgrammableScheduleCommand();
    bool closeCommand();

    // Writes the entries to the bound file, keeping the old file when that
    // fails; whether it wrote them.
    bool saveScheduleFile();

    void layOutWindow();
    void createControls();
    void bindHandlers();
    void addMenuCommands();
    void reportTuningCommand(const QString &commandShown, const ProcessOutcome &outcome);
    // The save dialog; whether a file was chosen (it is bound then).
    bool chooseFile();
    bool mayDropUnreadLines();

    ScheduleSettings &m_schedule;
    TuningSequence m_tuning;
    ProgScheduleTrigger m_trigger{m_tuning};
    FileType m_textType;
    UtcClock m_clock;
    WindowLife m_life;
    ProgScheduleModel *m_model = nullptr;
    QString m_ourFile;
    int m_unreadLines = 0; // lines of the bound file that are no entries
};

} // namespace rv
