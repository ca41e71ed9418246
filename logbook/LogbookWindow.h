#pragma once

#include "base/SingleWindow.h"
#include "base/WindowLife.h"

#include <QMainWindow>
#include <QPointer>
#include <QTableView>

#include <cstdint>
#include <functional>

class QAction;
class QMenu;
class QPoint;
class QTimer;

namespace rv {

class LogbookStore;
class LoggingsModel;

// The logbook window's list, which tells whether a cell is being edited.
class LoggingsListView : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;
    bool isEditing() const { return state() == EditingState; }
};

// What the logbook window needs of the program.
struct LogbookWindowServices {
    LogbookStore &logbook;
    WindowSettings &windows;
    std::function<bool()> quitting = [] { return false; };
};

// The logbook window "Loggings": every entry of the logbook in one list, its
// cells edited in place, an entry deleted from the list's context menu; the
// title counts the entries. Once a second it brings the list up to the
// entries added or deleted since the last look, but never while a cell is
// being edited or its context menu is open (it catches up at the next second
// after). Window number 2 of the placement memory.
class LogbookWindow : public QMainWindow {
    Q_OBJECT

public:
    LogbookWindow(WindowCreation, LogbookWindowServices services);
    ~LogbookWindow() override;

    // Goes back to the saved frame, sets the open flag and lists the logbook.
    void openStep();

private:
    // The form's controls and the list's entries: the window's own (tests
    // reach the controls by name).
    LoggingsListView *entryList = nullptr;
    QTimer *refreshTimer = nullptr;
    LoggingsModel *loggings = nullptr;
    int64_t numberOfLoggings = 0; // the row count the title and the list were last built for

    void createControls();
    void bindHandlers();
    // Brings the list up to the logbook (the rows of added and deleted
    // entries come and go) and shows its end.
    void refreshList();
    // The once-a-second check for added and deleted entries.
    void refreshTick();
    // Fills the context menu for the entry under `position` (in the list's
    // viewport), offering "Delete logging" for that entry; false, and no
    // menu, where there is no entry.
    bool buildEntryMenu(QMenu &menu, const QPoint &position);
    // Deletes the entry whose menu was chosen; it leaves the list at the next tick.
    void entryMenuChosen(const QAction &item);
    bool userIsBusyWithTheList() const;

    LogbookStore &m_logbook;
    WindowLife m_life;
    QPointer<QMenu> m_openMenu;
};

} // namespace rv
