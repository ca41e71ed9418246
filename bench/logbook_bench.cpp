// Prints what a logbook of years costs the windows that show it: a logbook
// of 100,000 entries (or as many as the first argument says) on the shipped
// schedule's broadcasts, one a day each, is opened in the logbook window and
// in the graphical day view. For each step it prints the time until the
// window shows its result, the longest stall of the user-interface thread's
// event loop (from the step until 300 ms after it settled, painting
// included) and the memory the process took beyond what it held before;
// last, what an entry costs while another program holds the logbook locked,
// and what the quit's last try to log it costs then.
#include "BenchProbes.h"
#include "BulkLogbook.h"
#include "Controls.h"
#include "QuietDialogs.h"
#include "base/Settings.h"
#include "logbook/LogbookStore.h"
#include "logbook/LogbookWindow.h"
#include "schedule/broadcast/ScheduleData.h"
#include "schedule/views/GraphicalScheduleWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

void print(const char *step, int entries, const bench::UiFigures &f)
{
    std::printf("%s entries=%d call_ms=%.1f shown_ms=%.1f longest_ui_stall_ms=%.1f extra_memory_mib=%.1f\n", step,
                entries, f.workMs, f.settledMs, f.longestStallMs, f.extraMiB);
    std::fflush(stdout);
}

// Entry i logs broadcast i of the schedule, over and over, one day later each round.
bool writeLogbook(rv::LogbookStore &store, const std::vector<rv::ScheduleEntry> &broadcasts, int entries)
{
    const QDateTime firstDay(QDate(2020, 1, 1), QTime(0, 0), QTimeZone::utc());
    return writeLogbookEntries(store.logbookFile(), entries, [&](int i) {
        const rv::ScheduleEntry &b = broadcasts[size_t(i) % broadcasts.size()];
        const QDateTime start =
            firstDay.addDays(i / int(broadcasts.size())).addSecs(60 * ((b.start / 100) * 60 + b.start % 100));
        const QDateTime end = start.addSecs(60 * 20);
        return QVariantList{rv::LogbookStore::timestampText(start), rv::LogbookStore::timestampText(end),
                            b.carrierKHz - 1.9, b.callsign};
    });
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const int entries = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;

    QTemporaryDir folder;
    rv::Settings settings;
    rv::ScheduleSource schedule(QStringLiteral(RIVADUR_SOURCE_DIR "/resources/sked.txt"));
    const std::vector<rv::ScheduleEntry> broadcasts = rv::scheduleEntries(schedule.text());
    rv::LogbookStore store(folder.path());
    store.openLogbookStore();
    if (broadcasts.empty() || !writeLogbook(store, broadcasts, entries)) {
        std::printf("logbook_bench: could not write a logbook of %d entries\n", entries);
        return 1;
    }
    store.openLogbookStore(); // counts the entries written

    std::unique_ptr<rv::LogbookWindow> loggings;
    const auto listed = [&](int rows) {
        return
            [&, rows] { return loggings && control<QTableView>(*loggings, "entryList")->model()->rowCount() == rows; };
    };
    print("logbook_window_open", entries,
          bench::measureOnUiThread(
              [&] {
                  loggings = std::make_unique<rv::LogbookWindow>(rv::WindowCreation{},
                                                                 rv::LogbookWindowServices{store, settings.windows});
                  loggings->openStep();
              },
              listed(entries)));

    // A reception logged: the store writes it, then the window's next tick lists it.
    print("logbook_entry_written", entries,
          bench::measureOnUiThread(
              [&] {
                  store.addLogEntry("NMF", "Boston", "USA", rv::LogbookStore::currentTimestampText(),
                                    rv::LogbookStore::currentTimestampText(), 12748.1, {});
              },
              [] { return true; }));
    control<QTimer>(*loggings, "refreshTimer")->stop();
    print("logbook_window_follows_an_entry", entries + 1,
          bench::measureOnUiThread([&] { runOut(*loggings, "refreshTimer"); }, listed(entries + 1)));
    loggings.reset();

    std::unique_ptr<rv::GraphicalScheduleWindow> dayView;
    const auto rowsShown = [&] { return dayView && !dayView->readingLogbook() && dayView->rows().rowCount() > 0; };
    print("graphical_day_view_open", entries,
          bench::measureOnUiThread(
              [&] {
                  dayView = std::make_unique<rv::GraphicalScheduleWindow>(
                      rv::WindowCreation{},
                      rv::GraphicalScheduleServices{settings.schedule, settings.windows, store, schedule});
                  dayView->openStep();
              },
              rowsShown));
    print("graphical_day_view_only_logged", entries,
          bench::measureOnUiThread([&] { control<QCheckBox>(*dayView, "loggedOnlyBox")->click(); }, rowsShown));
    dayView.reset();

    // Another program holds the logbook locked: the entry costs its writer a
    // short wait, then waits itself (the user is told, here quietly).
    QuietDialogs dialogs;
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("another program"));
        other.setDatabaseName(store.logbookFile());
        other.open();
        QSqlQuery(other).exec(QStringLiteral("BEGIN EXCLUSIVE"));
        print("logbook_entry_meets_a_lock", entries + 1,
              bench::measureOnUiThread(
                  [&] {
                      store.addLogEntry("NMF", "Boston", "USA", rv::LogbookStore::currentTimestampText(),
                                        rv::LogbookStore::currentTimestampText(), 12748.1, {});
                  },
                  [] { return true; }));
        // The program quits while the lock holds: one last, bounded try, then
        // the entry is kept for the next start.
        print("logbook_quit_keeps_a_waiting_entry", entries + 1,
              bench::measureOnUiThread([&] { store.keepWaitingEntriesForQuit(); }, [] { return true; }));
        QSqlQuery(other).exec(QStringLiteral("ROLLBACK"));
        other.close();
    }
    store.openLogbookStore(); // the entry written after all
    QSqlDatabase::removeDatabase(QStringLiteral("another program"));
    return 0;
}
