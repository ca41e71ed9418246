// The graphical schedule as a window: its rows from a schedule file and a
// real logbook, its painting read back from the rendered list, its timer,
// filter, button and placement.
#include "schedule/views/GraphicalScheduleWindow.h"

#include "AnsweringDialogs.h"
#include "BulkLogbook.h"
#include "Controls.h"
#include "ScheduleTestFiles.h"
#include "WaitFor.h"
#include "base/Browser.h"
#include "base/Settings.h"
#include "logbook/LogbookStore.h"
#include "schedule/broadcast/BroadcastActions.h"
#include "schedule/broadcast/ScheduleData.h"
#include "schedule/views/LoggedMinutesReader.h"
#include "schedule/views/TimeLinePainter.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

namespace {

using rv::GraphicalScheduleWindow;

// Counts the paint events of a widget.
class PaintCounter : public QObject {
public:
    // Installing itself as the widget's event filter routes every event for that widget through
    // eventFilter first.
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false lets each event through, so counting never stops the widget from
        // painting.
        return false;
    }
};

// AAA and AAX share the 4000 kHz carrier and merge into one row, shown as 3998.1 with AAA's call
// sign. BBB's 8000 shows as 7998.1.
const char kSchedule[] = "BBB,Beta Station,Land,8000,0000,0010\n"
                         "AAA,Alpha Station,Land,4000.0,1200,1300\n"
                         "AAX,Other,Land,4000,1800,1805\n";

class GraphicalWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The schedule is written before any window opens, because the source member already
        // points at this path.
        put(folder.filePath("sked.txt"), kSchedule);
        // The store opens in the test's own temporary folder, so each test starts from an empty
        // logbook.
        logbook.openLogbookStore();
        ASSERT_FALSE(logbook.openFailed());
    }

    void TearDown() override
    {
        // Closes any window left open, then delivers pending deferred deletions so that a window
        // due for deletion is gone before the next test.
        if (GraphicalScheduleWindow *window = rv::existingWindow<GraphicalScheduleWindow>())
            window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    GraphicalScheduleWindow &window()
    {
        // Returns the one window of this kind, built on first call with the fixture's settings,
        // logbook and source. The two lambdas capture this, so tests set the clock and the
        // quitting state just by assigning now and quitting.
        return rv::singleWindow<GraphicalScheduleWindow>(rv::GraphicalScheduleServices{
            settings.schedule, settings.windows, logbook, source, [this] { return now; }, [this] { return quitting; }});
    }

    // The window once it has read the logbook for its rows.
    GraphicalScheduleWindow &settled()
    {
        GraphicalScheduleWindow &w = window();
        // The logbook is read in the background, and rows are complete only once readingLogbook
        // turns false, so row checks go through here.
        EXPECT_TRUE(waitFor([&] { return !w.readingLogbook(); }));
        return w;
    }

    QStringList rowLabels()
    {
        settled();
        QStringList labels;
        // Each label reads like "3998.1 AAA".
        for (const rv::GraphicalRow &row : window().rows().rows())
            labels << row.frequencyLabel() + " " + row.callsign;
        return labels;
    }

    void log(double kHz, const QString &from, const QString &to)
    {
        // Every entry is logged under AAA; only the frequency and the times decide which row and
        // minutes it marks.
        logbook.addLogEntry("AAA", "Alpha Station", "Land", from, to, kHz, {});
    }

    QTemporaryDir folder;
    rv::Settings settings;
    rv::LogbookStore logbook{folder.path()};
    rv::ScheduleSource source{folder.filePath("sked.txt")};
    // 09:30:10 UTC puts the now marker at minute 9*60+30 = 570.
    QDateTime now = QDateTime(QDate(2024, 5, 1), QTime(9, 30, 10), Qt::UTC);
    bool quitting = false;
};

TEST_F(GraphicalWindowTest, RowsFromTheScheduleAndTheLogbookFilteredByTheCheckBox)
{
    // Logging 12:15-12:45 at 3998.1 before the window opens gives the AAA row logged minutes from
    // the start.
    log(3998.1, "2024-04-30 12:15:00", "2024-04-30 12:45:00");
    GraphicalScheduleWindow &w = window();
    // The title gains its HHMM time only when the clock timer fires.
    EXPECT_EQ(w.windowTitle(), "Graphical Schedule and Loggings") << "until the first tick";
    EXPECT_EQ(rowLabels(), QStringList({"3998.1 AAA", "7998.1 BBB"}));
    // Rows are 30 pixels tall, and the label column is 210 pixels wide.
    EXPECT_EQ(control<QTableView>(w, "scheduleTable")->verticalHeader()->defaultSectionSize(), 30);
    EXPECT_EQ(control<QTableView>(w, "scheduleTable")->horizontalHeader()->sectionSize(0), 210);

    // A new logbook entry shows at the next click, which also keeps the setting.
    log(7998.1, "2024-05-01 00:02:00", "2024-05-01 00:04:00");
    // Turns the filter on, which stores the setting and rereads the logbook, so the 00:02-00:04
    // entry logged after opening is picked up.
    control<QCheckBox>(w, "loggedOnlyBox")->click();
    EXPECT_TRUE(settings.schedule.graphicalScheduleLoggedOnly);
    // Both rows stay because each now has a logged minute; BBB's logged[3] is set because
    // 00:02-00:04 covers minutes 2 to 4.
    EXPECT_EQ(rowLabels(), QStringList({"3998.1 AAA", "7998.1 BBB"}));
    EXPECT_TRUE(settled().rows().row(1)->logged[3]);

    // After the second entry is deleted, turning the filter off and on rereads the logbook and
    // leaves BBB with no logged minute.
    logbook.deleteLogEntry(2);
    control<QCheckBox>(w, "loggedOnlyBox")->click();
    control<QCheckBox>(w, "loggedOnlyBox")->click();
    EXPECT_EQ(rowLabels(), QStringList({"3998.1 AAA"})) << "only rows with logged minutes";

    // Turning the filter off stores false and brings BBB back.
    control<QCheckBox>(w, "loggedOnlyBox")->click();
    EXPECT_FALSE(settings.schedule.graphicalScheduleLoggedOnly);
    EXPECT_EQ(rowLabels().size(), 2);
}

// The box only shows the setting: a close stores nothing from it, so a
// setting changed while the window is open stays as it was changed.
TEST_F(GraphicalWindowTest, AClosingWindowLeavesTheFilterSettingAsItIs)
{
    GraphicalScheduleWindow &w = window();
    ASSERT_FALSE(control<QCheckBox>(w, "loggedOnlyBox")->isChecked());
    // Changes the setting behind the box's back; the close must not write the unchecked box over
    // it.
    settings.schedule.graphicalScheduleLoggedOnly = true;
    w.close();
    EXPECT_TRUE(settings.schedule.graphicalScheduleLoggedOnly);
}

// A logbook read in several slices marks what the whole logbook covers; only
// the last slice logs 7998.1.
TEST_F(GraphicalWindowTest, ALogbookOfManySlicesIsReadWhole)
{
    // Two full slices plus 500 entries force a third, partial slice, so the 7998.1 entries come
    // only from the final read.
    constexpr int kEntries = 2 * rv::LoggedMinutesReader::kSliceEntries + 500;
    ASSERT_TRUE(writeLogbookEntries(logbook.logbookFile(), kEntries, [](int i) {
        // Start minutes step by 7 modulo 1440 and dates cycle through April 1 to 28, spreading
        // two-minute entries over the day and the month.
        const QTime start = QTime(0, 0).addSecs(60 * ((i * 7) % 1440));
        const QString date = QString("2024-04-%1 ").arg(1 + i % 28, 2, 10, QChar('0'));
        return QVariantList{date + start.toString("HH:mm:ss"), date + start.addSecs(120).toString("HH:mm:ss"),
                            i < 2 * rv::LoggedMinutesReader::kSliceEntries ? 3998.1 : 7998.1, "AAA"};
    }));
    rv::LoggedMinutes expected;
    // The expected maps come from one read of every entry at once, so the window's sliced read
    // must give the same minutes.
    rv::GraphicalSchedule::addLoggedMinutes(expected, logbook.logEntriesFrom(0, rv::kAllEntries));
    ASSERT_EQ(expected.size(), 2u);

    GraphicalScheduleWindow &w = window();
    // Right after opening, the read is still running.
    EXPECT_TRUE(w.readingLogbook());
    EXPECT_EQ(rowLabels(), QStringList({"3998.1 AAA", "7998.1 BBB"}));
    // Rows are compared with the maps under their whole-hertz keys, 3998100 and 7998100.
    EXPECT_EQ(w.rows().row(0)->logged, expected[3998100]);
    EXPECT_EQ(w.rows().row(1)->logged, expected[7998100]);
}

TEST_F(GraphicalWindowTest, OpensWithTheStoredFilter)
{
    // Setting this before the window exists shows the box takes its state from the stored setting
    // when it is built.
    settings.schedule.graphicalScheduleLoggedOnly = true;
    GraphicalScheduleWindow &w = window();
    EXPECT_TRUE(control<QCheckBox>(w, "loggedOnlyBox")->isChecked());
    EXPECT_TRUE(rowLabels().isEmpty()) << "an empty logbook leaves no row";
}

// The rendered list: row 0 (3998.1 kHz) is scheduled 12:00-13:00 and logged
// 12:15-12:45; the clock reads 09:30. The window is widened until the time
// line has one pixel per minute, so minute m lies 20 + m pixels into its cell.
TEST_F(GraphicalWindowTest, TheListPaintsLabelTimeLineAndNowMarker)
{
    log(3998.1, "2024-04-30 12:15:00", "2024-04-30 12:45:00");
    GraphicalScheduleWindow &w = settled();
    QTableView *list = control<QTableView>(w, "scheduleTable");
    // Grows the window by exactly the missing width. The table resizes its cells after the window
    // does, so the next line waits for the cell to reach 1480.
    const int extra = 1480 - list->visualRect(list->model()->index(0, 1)).width();
    w.resize(w.width() + extra, w.height());
    ASSERT_TRUE(waitFor([&] { return list->visualRect(list->model()->index(0, 1)).width() == 1480; }));
    list->selectRow(0); // the list draws no selection of its own

    // Grabbing the viewport into an image lets the test read exact pixel colours.
    const QImage image = list->viewport()->grab().toImage();
    const QRect cell = list->visualRect(list->model()->index(0, 1));
    const auto at = [&](int minute, int y) { return image.pixelColor(cell.left() + 20 + minute, cell.top() + y); };
    // The upper row of pixels lies in the logged half of the cell, and the lower one, 3 pixels
    // above the bottom, lies in the scheduled half.
    const int upper = 13, lower = cell.height() - 3;
    const QColor white = list->palette().color(QPalette::Base);
    namespace P = rv::TimeLinePainter;

    // Minute 700 (11:40) lies outside 12:00-13:00, so both halves show the base colour. Minute 730
    // (12:10) is scheduled but before the 12:15 log, and minute 750 (12:30) is both scheduled and
    // logged.
    EXPECT_EQ(at(700, upper), white);
    EXPECT_EQ(at(700, lower), white);
    EXPECT_EQ(at(730, upper), white) << "scheduled, not logged: lower half only";
    EXPECT_EQ(at(730, lower), P::kScheduledColour);
    EXPECT_EQ(at(750, upper), P::kLoggedColour);
    EXPECT_EQ(at(750, lower), P::kScheduledColour);
    // Minute 570 is the fixture's 09:30 in the now colour across the cell; its edge colour shows
    // two minutes after it and three before.
    EXPECT_EQ(at(570, upper), P::kNowColour);
    EXPECT_EQ(at(570, lower), P::kNowColour);
    EXPECT_EQ(at(572, lower), P::kNowEdgeColour);
    EXPECT_EQ(at(567, lower), P::kNowEdgeColour);
    // Minute 660 is 11:00, where the hour tick is drawn in the text colour.
    EXPECT_EQ(at(660, lower), P::kTextColour) << "the tick of hour 11";

    // The label cell holds the frequency and call sign in black.
    const QRect label = list->visualRect(list->model()->index(0, 0));
    // Counts text-coloured pixels in the label cell; more than 20 shows that text was drawn
    // without depending on exact glyph shapes.
    int black = 0;
    for (int x = label.left(); x <= label.right(); ++x)
        for (int y = label.top(); y <= label.bottom(); ++y)
            black += image.pixelColor(x, y) == P::kTextColour;
    EXPECT_GT(black, 20);
}

TEST_F(GraphicalWindowTest, TitleEverySecondRepaintOnceAMinute)
{
    GraphicalScheduleWindow &w = window();
    PaintCounter counter(control<QTableView>(w, "scheduleTable")->viewport());
    // Waits for a first paint so that later counts start from a window that has already drawn
    // itself.
    ASSERT_TRUE(waitFor([&] { return w.isVisible() && counter.paints > 0; }));
    QCoreApplication::processEvents();

    // Update requests are posted events: once they are delivered, a repaint
    // that was asked for has happened.
    const auto tick = [&](QTime time) {
        now = QDateTime(now.date(), time, Qt::UTC);
        const int before = counter.paints;
        // Invoking the timer's timeout directly lets the test choose each tick instead of waiting
        // for real seconds.
        QMetaObject::invokeMethod(control<QTimer>(w, "clockTimer"), "timeout");
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return counter.paints > before;
    };
    // 09:05:30 is a new minute, so the list repaints. 09:05:31 and 09:05:59 stay in that minute
    // and repaint nothing, and 09:06:00 starts the next one.
    EXPECT_TRUE(tick(QTime(9, 5, 30))) << "the first tick finds a new minute";
    EXPECT_EQ(w.windowTitle(), "Graphical Schedule and Loggings 0905 UTC");
    EXPECT_FALSE(tick(QTime(9, 5, 31)));
    EXPECT_FALSE(tick(QTime(9, 5, 59)));
    EXPECT_TRUE(tick(QTime(9, 6, 0)));
    EXPECT_EQ(w.windowTitle(), "Graphical Schedule and Loggings 0906 UTC");
}

TEST_F(GraphicalWindowTest, RfaxButtonOpensThePublishedScheduleOrSaysItCannot)
{
    AnsweringDialogs dialogs;
    QList<QUrl> opened;
    bool opens = true;
    // Replaces the browser call with one that records each address and reports success or failure
    // as opens says.
    rv::setUrlOpener([&](const QUrl &address) {
        opened << address;
        return opens;
    });
    control<QPushButton>(window(), "publishedScheduleButton")->click();
    EXPECT_EQ(opened, QList<QUrl>({QUrl(rv::BroadcastActions::publishedScheduleAddress())}));
    // A successful open shows no message.
    EXPECT_EQ(dialogs.messages, QStringList());

    opens = false; // no browser installed
    control<QPushButton>(window(), "publishedScheduleButton")->click();
    // Restores the default opener so that later tests are not affected.
    rv::setUrlOpener({});
    EXPECT_EQ(opened.size(), 2);
    ASSERT_EQ(dialogs.messages.size(), 1);
    // The failure message names the address.
    EXPECT_TRUE(dialogs.messages[0].contains(rv::BroadcastActions::publishedScheduleAddress()));
    EXPECT_FALSE(control<QPushButton>(window(), "publishedScheduleButton")->autoDefault())
        << "Return does not press it";
}

TEST_F(GraphicalWindowTest, PlacementAndOpenFlag)
{
    // Slot 3 holds this window's stored frame: the window opens with that geometry and sets its
    // open flag in the same slot.
    saveFrame(settings.windows, 3, QRect(120, 140, 700, 300));
    GraphicalScheduleWindow &w = window();
    EXPECT_EQ(w.geometry(), QRect(120, 140, 700, 300));
    EXPECT_TRUE(settings.windows.windowWasOpen[3]);

    // Moving or resizing writes the new frame into slot 3 at once, without waiting for a close.
    w.setGeometry(200, 210, 640, 320);
    EXPECT_EQ(settings.windows.windowLeft[3], 200);
    EXPECT_EQ(settings.windows.windowTop[3], 210);
    EXPECT_EQ(settings.windows.windowWidth[3], 640);

    control<QCheckBox>(w, "loggedOnlyBox")->setChecked(true); // no click: the change is kept
    // With quitting true, the close counts as an application exit rather than the user's close.
    quitting = true;
    w.close();
    EXPECT_TRUE(settings.windows.windowWasOpen[3]) << "quitting keeps the flag";
    EXPECT_TRUE(settings.schedule.graphicalScheduleLoggedOnly);
    // Lets the closed window's deferred deletion run before a new window is asked for.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    quitting = false;
    window().close();
    EXPECT_FALSE(settings.windows.windowWasOpen[3]) << "the user closed it";
}

} // namespace
