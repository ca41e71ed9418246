// Prints what a large programmable schedule file costs its window: opening a
// 50 MB file (840,000 lines, refused for its size), and files of 100, 1,000
// and 10,000 entries (the most a file may hold), each with the time to open
// it, the longest stall of the user-interface thread's event loop and the
// memory the process took beyond what it held before; then what one tick of
// the window's one-second timer costs with that many entries (a tick with
// nothing due, the tick at a due second, and the first tick after an edit,
// which indexes the entries again).
#include "AnsweringDialogs.h"
#include "BenchProbes.h"
#include "Controls.h"
#include "ScheduleFakes.h"
#include "base/Settings.h"
#include "schedule/views/ProgrammableScheduleWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimeZone>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// `count` entries, their times spread over the day in steps of seven minutes.
bool writeSchedule(const QString &path, int count)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray text;
    for (int i = 0; i < count; ++i) {
        const int minute = (i * 7) % 1440;
        text += QStringLiteral("NMF%1\t8080.0\t%2\tBoston Radio Facsimile\tUnited States\t1.0002\n")
                    .arg(i)
                    .arg((minute / 60) * 100 + minute % 60, 4, 10, QLatin1Char('0'))
                    .toUtf8();
        if (text.size() > (1 << 20) && !file.write(text))
            return false;
        if (text.size() > (1 << 20))
            text.clear();
    }
    return file.write(text) == text.size() && file.flush();
}

struct TickFigures {
    double nothingDueMeanMs = 0;
    double nothingDueMaxMs = 0;
    double dueMs = 0;
    double afterEditMs = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    AnsweringDialogs dialogs; // the refusal's message is counted, not shown
    QTemporaryDir folder;
    rv::Settings settings;
    settings.schedule.autoTune = true;
    RecordingTuningTarget target;
    FakeProcessRunner runner;
    QDateTime now(QDate(2024, 5, 1), QTime(0, 0, 0), QTimeZone::utc());
    const rv::ProgScheduleServices services{settings.schedule,  settings.windows, target, runner, {},
                                            [&] {
                                                return now; }};

    for (const int entries : {840000, 100, 1000, 10000}) {
        const QString path = folder.filePath(QStringLiteral("schedule-%1.txt").arg(entries));
        if (!writeSchedule(path, entries)) {
            std::printf("prog_schedule_bench: could not write %d entries\n", entries);
            return 1;
        }
        std::unique_ptr<rv::ProgrammableScheduleWindow> window;
        const bench::UiFigures open = bench::measureOnUiThread(
            [&] {
                window = std::make_unique<rv::ProgrammableScheduleWindow>(rv::WindowCreation{}, services);
                window->openStep();
                window->openScheduleFile(path);
            },
            [] { return true; });
        control<QTimer>(*window, "triggerTimer")->stop();
        const int listed = window->entries().rowCount();
        std::printf("prog_schedule_open entries_in_file=%d file_mib=%.1f entries_listed=%d messages=%d open_ms=%.1f "
                    "longest_ui_stall_ms=%.1f extra_memory_mib=%.1f\n",
                    entries, double(QFile(path).size()) / (1 << 20), listed, int(dialogs.messages.size()), open.workMs,
                    open.longestStallMs, open.extraMiB);
        dialogs.messages.clear();
        std::fflush(stdout);
        if (listed == 0)
            continue;

        TickFigures ticks;
        runOut(*window, "triggerTimer"); // indexes the entries
        constexpr int kTicks = 300;
        for (int i = 0; i < kTicks; ++i) {
            now = QDateTime(now.date(), QTime(0, 0).addSecs(60 * ((i * 7) % 1440) + 30), QTimeZone::utc());
            const double ms = bench::millisecondsOf([&] { runOut(*window, "triggerTimer"); });
            ticks.nothingDueMeanMs += ms / kTicks;
            ticks.nothingDueMaxMs = std::max(ticks.nothingDueMaxMs, ms);
        }
        now = QDateTime(now.date().addDays(1), QTime(0, 0, 2), QTimeZone::utc()); // a fresh day: the first entry is due
        ticks.dueMs = bench::millisecondsOf([&] { runOut(*window, "triggerTimer"); });
        control<QTableView>(*window, "entryList")
            ->model()
            ->setData(window->entries().index(0, 2), QStringLiteral("0001"));
        ticks.afterEditMs = bench::millisecondsOf([&] { runOut(*window, "triggerTimer"); });
        std::printf("prog_schedule_tick entries=%d nothing_due_mean_ms=%.3f nothing_due_max_ms=%.3f due_ms=%.3f "
                    "first_after_an_edit_ms=%.3f fired=%d\n",
                    listed, ticks.nothingDueMeanMs, ticks.nothingDueMaxMs, ticks.dueMs, ticks.afterEditMs,
                    int(target.calls.filter(QStringLiteral("frequency")).size()));
        std::fflush(stdout);
        target.calls.clear();
    }
    return 0;
}
