// The schedule window with a small schedule, a fixed UTC clock, a recording
// receive side and a process runner that runs nothing.
#include "AnsweringDialogs.h"
#include "Controls.h"
#include "ScheduleFakes.h"
#include "TestServices.h"
#include "WindowCommands.h"

#include "base/Browser.h"
#include "schedule/broadcast/BroadcastRowDelegate.h"
#include "schedule/broadcast/BroadcastScheduleWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include <limits>
#include <memory>

using rv::BroadcastScheduleWindow;

namespace {

// At 12:00 UTC: NMC is on the air, the first DDH comes later today, NOJ and
// the second DDH tomorrow. Both DDH broadcasts share call sign and frequency.
const QString kSchedule = QStringLiteral("NMC,Point Reyes,USA,8682.0,1200,1220\n"
                                         "NOJ,Kodiak,USA,4298.0,0300,0320\n"
                                         "DDH,Hamburg,Germany,7880.0,1300,1320\n"
                                         "DDH,Hamburg,Germany,7880.0,0430,0450\n");

// Every test day is 1 March 2024 in UTC, so a clock reading is just hour, minute and second.
QDateTime utc(int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2024, 3, 1), QTime(hour, minute, second), QTimeZone::utc());
}

// Holds the fakes every window is built on: dialogs that answer, recorded services, a tuning
// target and process runner that record, and the clock, quitting and programmable-schedule flags
// the window reads through callbacks.
class BroadcastScheduleWindowTest : public ::testing::Test {
protected:
    // Clears any URL opener a test installed so it does not reach later tests.
    ~BroadcastScheduleWindowTest() override { rv::setUrlOpener({}); }

    // A window made as the application makes it: built, then opened.
    std::unique_ptr<BroadcastScheduleWindow> open(const QString &schedule = kSchedule)
    {
        // The callbacks capture the fixture, so changing now, quitting or programmableScheduleOpen
        // after opening is seen by the window at its next call.
        rv::BroadcastScheduleWindowServices windowServices{services.settings, services.logbook, target, runner,
                                                           schedule};
        windowServices.clock = [this] { return now; };
        windowServices.quitting = [this] { return quitting; };
        windowServices.programmableScheduleOpen = [this] { return programmableScheduleOpen; };
        auto window = std::make_unique<BroadcastScheduleWindow>(rv::WindowCreation{}, windowServices);
        // Construction alone leaves the design values; openStep copies the settings in and builds
        // the list.
        window->openStep();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }

    // Reads a column from the window's row data rather than the view, so the hidden in-progress
    // column is readable too.
    QStringList column(const BroadcastScheduleWindow &window, int column) const
    {
        QStringList cells;
        for (const rv::BroadcastRow &row : window.broadcasts().rows())
            cells << row.cell(column);
        return cells;
    }

    static void select(BroadcastScheduleWindow &window, int row)
    {
        control<QTableView>(window, "broadcastList")->selectRow(row);
    }

    // Middle of a cell in viewport coordinates, for mouse events and right-clicks.
    static QPoint cellCentre(const BroadcastScheduleWindow &window, int row, int column)
    {
        return control<QTableView>(window, "broadcastList")
            ->visualRect(control<QTableView>(window, "broadcastList")->model()->index(row, column))
            .center();
    }

    // The list's double-click on its current cell, whether or not a row is selected.
    static void doubleClickCurrentCell(BroadcastScheduleWindow &window)
    {
        // Emitting the signal directly bypasses mouse handling, so a double-click can be tried
        // with no row selected.
        auto *list = control<QTableView>(window, "broadcastList");
        emit list->doubleClicked(list->currentIndex());
    }

    // Goes through the model's setData, the path an edit of the slant cell takes.
    static void typeSlant(BroadcastScheduleWindow &window, int row, const QString &slant)
    {
        control<QTableView>(window, "broadcastList")
            ->model()
            ->setData(control<QTableView>(window, "broadcastList")->model()->index(row, rv::kSlantColumn), slant);
    }

    AnsweringDialogs dialogs;
    TestServices services;
    RecordingTuningTarget target;
    FakeProcessRunner runner;
    // At 12:00 UTC kSchedule puts NMC on the air.
    QDateTime now = utc(12, 0);
    bool quitting = false;
    bool programmableScheduleOpen = false;
};

TEST_F(BroadcastScheduleWindowTest, BeforeOpeningTheFormHoldsItsDesignValues)
{
    rv::BroadcastScheduleWindowServices windowServices{services.settings, services.logbook, target, runner, kSchedule};
    BroadcastScheduleWindow window(rv::WindowCreation{}, windowServices);
    // Without openStep the title has no UTC time, the fields are empty and the list has no rows.
    EXPECT_EQ(window.windowTitle(), "Fax Transmission Schedules");
    EXPECT_EQ(window.centralWidget()->size(), QSize(650, 400));
    EXPECT_TRUE(control<QLineEdit>(window, "alertSecondsField")->text().isEmpty());
    EXPECT_TRUE(control<QLineEdit>(window, "frequencyOffsetField")->text().isEmpty());
    EXPECT_FALSE(control<QCheckBox>(window, "autoTuneBox")->isChecked());
    EXPECT_EQ(control<QLabel>(window, "alertStatusLabel")->text(), "-");
    EXPECT_EQ(control<QTableView>(window, "broadcastList")->model()->rowCount(), 0);
    EXPECT_EQ(control<QTimer>(window, "listTimer")->interval(), 60000);
    EXPECT_TRUE(control<QTimer>(window, "listTimer")->isActive());
    EXPECT_EQ(control<QTimer>(window, "countdownTimer")->interval(), 1000);
    EXPECT_EQ(control<QTimer>(window, "countdownTimer")->timerType(), Qt::PreciseTimer);
    EXPECT_FALSE(control<QPushButton>(window, "publishedScheduleButton")->autoDefault()) << "Return never presses it";
    EXPECT_EQ(control<QLineEdit>(window, "alertSecondsField")->toolTip(),
              "Sends a notification this many seconds before a sked starts");
    EXPECT_EQ(control<QLineEdit>(window, "frequencyOffsetField")->toolTip(),
              "Tuning offset added to carrier frequency, -1.9 is default");
    EXPECT_EQ(control<QCheckBox>(window, "autoTuneBox")->toolTip(),
              "Automatically set the frequency when a schedule starts");
    EXPECT_EQ(control<QPushButton>(window, "publishedScheduleButton")->toolTip(),
              "Open the latest NOAA rfax.pdf file online");
    EXPECT_TRUE(control<QTableView>(window, "broadcastList")->toolTip().isEmpty());
    EXPECT_FALSE(services.settings.windows.windowWasOpen[rv::kBroadcastScheduleWindowNumber])
        << "the open step sets it";
}

TEST_F(BroadcastScheduleWindowTest, TheListAndTheStatusLabelFollowTheWindowsSize)
{
    auto window = open();
    // The height difference is the menu bar. It is added to each asked height so the asked size is
    // the wanted content size.
    const int menuBar = window->height() - window->centralWidget()->height();
    // The last case asks 400x100, below the minimum, and the content stops at 650x200.
    const struct {
        QSize asked;
        QSize content;
    } cases[] = {
        {{650, 400}, {650, 400}}, {{900, 650}, {900, 650}}, {{650, 200}, {650, 200}}, {{400, 100}, {650, 200}}};
    for (const auto &c : cases) {
        window->resize(c.asked.width(), c.asked.height() + menuBar);
        const QSize content = window->centralWidget()->size();
        EXPECT_EQ(content, c.content) << c.asked.width() << "x" << c.asked.height();
        // The list starts 30 pixels down, under the top strip, and takes the rest. The status
        // label follows the right edge, while the button and offset field keep their places.
        EXPECT_EQ(control<QTableView>(*window, "broadcastList")->geometry(),
                  QRect(0, 30, content.width(), content.height() - 30));
        EXPECT_EQ(control<QLabel>(*window, "alertStatusLabel")->geometry(), QRect(content.width() - 160, 6, 149, 20));
        EXPECT_EQ(control<QPushButton>(*window, "publishedScheduleButton")->geometry(), QRect(405, 6, 50, 20));
        EXPECT_EQ(control<QLineEdit>(*window, "frequencyOffsetField")->geometry(), QRect(220, 5, 60, 22));
    }
}

TEST_F(BroadcastScheduleWindowTest, OpeningCopiesTheSettingsInAndBuildsTheList)
{
    auto window = open();
    // The default settings are a 60-second alert lead, a -1.9 kHz offset and automatic tuning off.
    EXPECT_EQ(control<QLineEdit>(*window, "alertSecondsField")->text(), "60");
    EXPECT_EQ(control<QLineEdit>(*window, "frequencyOffsetField")->text(), "-1.9");
    EXPECT_FALSE(control<QCheckBox>(*window, "autoTuneBox")->isChecked());
    EXPECT_EQ(services.settings.schedule, rv::ScheduleSettings{}) << "opening leaves the settings as they were";
    EXPECT_EQ(window->windowTitle(), "Fax Transmission Schedules 1200 UTC");
    EXPECT_EQ(column(*window, rv::kCallColumn), QStringList({"NMC", "DDH", "NOJ", "DDH"}));
    // Displayed frequencies are carrier plus offset: 8682.0-1.9 = 8680.1.
    EXPECT_EQ(column(*window, rv::kFreqColumn), QStringList({"8680.1", "7878.1", "4296.1", "7878.1"}));
    EXPECT_EQ(column(*window, rv::kInProgressColumn), QStringList({"Y", "N", "N", "N"}));

    const QTableView &list = *control<QTableView>(*window, "broadcastList");
    const QStringList headings{"Call", "Freq", "Start", "End", "Station", "Country", "", "Slant"};
    for (int c = 0; c < headings.size(); ++c)
        EXPECT_EQ(list.model()->headerData(c, Qt::Horizontal).toString(), headings[c]) << c;
    EXPECT_EQ(QList<int>({list.columnWidth(0), list.columnWidth(1), list.columnWidth(2), list.columnWidth(3),
                          list.columnWidth(7)}),
              QList<int>({60, 70, 50, 50, 110}));
    EXPECT_TRUE(list.isColumnHidden(rv::kInProgressColumn));
    // Call, Freq, Start, End and Slant take 60+70+50+50+110 = 340 pixels, so station and country
    // share the viewport width less 340.
    const int shared = list.viewport()->width() - 340;
    EXPECT_EQ(list.columnWidth(4) + list.columnWidth(5), shared) << "station and country fill the rest";
    // Station gets three fifths of that share, within one pixel of rounding.
    EXPECT_NEAR(list.columnWidth(4), shared * 3 / 5, 1);
    // The station column's width is fixed rather than dragged by the user.
    EXPECT_EQ(list.horizontalHeader()->sectionResizeMode(4), QHeaderView::Fixed);

    const rv::WindowSettings &windows = services.settings.windows;
    EXPECT_TRUE(windows.windowWasOpen[rv::kBroadcastScheduleWindowNumber]);
    EXPECT_EQ(windows.windowWidth[rv::kBroadcastScheduleWindowNumber], window->width())
        << "the first frame is recorded";
}

TEST_F(BroadcastScheduleWindowTest, OpeningWithOtherSettingsShowsThem)
{
    services.settings.schedule.alertLeadSeconds = -30;
    // An offset of zero shows as the plain text 0 and leaves the carriers unchanged.
    services.settings.schedule.frequencyOffsetKHz = 0.0;
    services.settings.schedule.autoTune = true;
    auto window = open();
    EXPECT_EQ(control<QLineEdit>(*window, "alertSecondsField")->text(), "-30");
    EXPECT_EQ(control<QLineEdit>(*window, "frequencyOffsetField")->text(), "0");
    EXPECT_TRUE(control<QCheckBox>(*window, "autoTuneBox")->isChecked());
    EXPECT_EQ(column(*window, rv::kFreqColumn), QStringList({"8682.0", "7880.0", "4298.0", "7880.0"}));
    EXPECT_EQ(services.settings.schedule.alertLeadSeconds, -30);
}

// The top strip only shows the settings: opening writes none of them back
// from its text, which shows a tiny offset with an exponent.
TEST_F(BroadcastScheduleWindowTest, OpeningWritesNoSettingBackFromTheTopStrip)
{
    // A tiny offset shows with an exponent, 1e-05. Reading that text back would be the only way
    // opening could change the stored settings.
    services.settings.schedule.frequencyOffsetKHz = 1e-5;
    const rv::ScheduleSettings before = services.settings.schedule;
    auto window = open();
    EXPECT_EQ(control<QLineEdit>(*window, "frequencyOffsetField")->text(), "1e-05");
    EXPECT_EQ(services.settings.schedule, before);
    // 8682 + 0.00001 still shows as 8682.0 at one decimal place.
    EXPECT_EQ(column(*window, rv::kFreqColumn).first(), "8682.0");
}

TEST_F(BroadcastScheduleWindowTest, TheTopStripStoresWhatIsTyped)
{
    auto window = open();
    const struct {
        QString typed;
        int64_t lead;
    } leads[] = {{"90.9", 90},
                 {"-5.5", -5},
                 {"sixty", 0},
                 {"", 0},
                 {"99999999999", std::numeric_limits<int32_t>::max()},
                 {QString(40, '9'), std::numeric_limits<int32_t>::max()}};
    // Each edit is stored as it is typed. Fractions are cut toward zero, unreadable or empty text
    // stores 0, and values beyond 32 bits store the largest int32.
    for (const auto &c : leads) {
        control<QLineEdit>(*window, "alertSecondsField")->setText(c.typed);
        EXPECT_EQ(services.settings.schedule.alertLeadSeconds, c.lead) << c.typed.toStdString();
    }

    // A lone minus stores 0, and the list shows the carriers unshifted.
    control<QLineEdit>(*window, "frequencyOffsetField")->setText("-");
    EXPECT_EQ(services.settings.schedule.frequencyOffsetKHz, 0.0);
    EXPECT_EQ(column(*window, rv::kFreqColumn).first(), "8682.0");
    control<QLineEdit>(*window, "frequencyOffsetField")->setText("-1");
    EXPECT_EQ(services.settings.schedule.frequencyOffsetKHz, -1.0);
    EXPECT_EQ(column(*window, rv::kFreqColumn).first(), "8681.0");
    // A comma is accepted as the decimal mark, giving -1.9.
    control<QLineEdit>(*window, "frequencyOffsetField")->setText("-1,9");
    EXPECT_EQ(services.settings.schedule.frequencyOffsetKHz, -1.9);
    EXPECT_EQ(column(*window, rv::kFreqColumn).first(), "8680.1");

    // Each click toggles the stored automatic-tuning setting.
    control<QCheckBox>(*window, "autoTuneBox")->click();
    EXPECT_TRUE(services.settings.schedule.autoTune);
    control<QCheckBox>(*window, "autoTuneBox")->click();
    EXPECT_FALSE(services.settings.schedule.autoTune);
}

TEST_F(BroadcastScheduleWindowTest, TheMinuteTimerRebuildsTheListKeepingTheSelectedRowNumber)
{
    auto window = open();
    // Row 1 is DDH at 1300 before the rebuild.
    select(*window, 1);
    // At 13:21 DDH 1300-1320 has ended and nothing is on the air, so all rows count as tomorrow
    // and are ordered by start time.
    now = utc(13, 21);
    runOut(*window, "listTimer");
    EXPECT_EQ(window->windowTitle(), "Fax Transmission Schedules 1321 UTC");
    EXPECT_EQ(column(*window, rv::kCallColumn), QStringList({"NOJ", "DDH", "NMC", "DDH"}));
    // Row 1 is now the other DDH; the selection kept its number instead of following the
    // broadcast.
    EXPECT_EQ(window->selectedRowNumber(), 1) << "the selection follows the row number";
}

TEST_F(BroadcastScheduleWindowTest, ADoubleClickTunesTheBroadcastInOrderAndRunsTheCommand)
{
    services.settings.schedule.autoTune = true;
    services.settings.schedule.tuningCommand = "tune-radio --usb";
    auto window = open();
    // The slant is typed first so the double-click below sends it.
    typeSlant(*window, 1, "0.5");
    // Drops the calls made while typing the slant, so only those of the double-click are checked.
    target.calls.clear();

    const QPoint onDdh = cellCentre(*window, 1, rv::kCallColumn);
    QTest::mouseClick(control<QTableView>(*window, "broadcastList")->viewport(), Qt::LeftButton, {},
                      onDdh); // a double-click's first click
    QTest::mouseDClick(control<QTableView>(*window, "broadcastList")->viewport(), Qt::LeftButton, {}, onDdh);
    ASSERT_EQ(window->selectedRowNumber(), 1);
    // With automatic tuning on, the order is: set the frequency field, record the broadcast, tune,
    // then send the slant.
    EXPECT_EQ(target.calls,
              QStringList({"frequency 7878.1", "record DDH/Hamburg/Germany/7878.1", "tune 7878.1", "slant 2"}));
    ASSERT_EQ(runner.starts.size(), 1u);
    // The command runs through the user's shell with the displayed frequency appended as an
    // argument.
    EXPECT_EQ(runner.starts[0].command.program, rv::CommandLine::userShellCommand("tune-radio --usb", {}).program);
    EXPECT_EQ(runner.starts[0].command.arguments,
              rv::CommandLine::userShellCommand("tune-radio --usb", {"7878.1"}).arguments)
        << "the frequency is one argument of its own";
    // Every start is given kTuningCommandTimeLimit as its time limit.
    EXPECT_EQ(runner.starts[0].options.timeLimit,
              std::chrono::milliseconds(BroadcastScheduleWindow::kTuningCommandTimeLimit));

    // Exit code 2 shows one message: the command line with the frequency, the exit code, the
    // output, then the empty error text.
    runner.starts[0].started->finish({rv::ProcessOutcome::Status::Finished, 2, "no <radio>\n", {}});
    EXPECT_EQ(dialogs.messages, QStringList{"tune-radio --usb 7878.1\n2\nno <radio>\n\n"});

    // Automatic frequency setting off: the field and the record stay; the rest still happens.
    control<QCheckBox>(*window, "autoTuneBox")->click();
    target.calls.clear();
    // The second double-click runs the command again, as runner.starts[1].
    QTest::mouseDClick(control<QTableView>(*window, "broadcastList")->viewport(), Qt::LeftButton, {}, onDdh);
    EXPECT_EQ(target.calls, QStringList({"tune 7878.1", "slant 2"}));
    runner.starts[1].started->finish({rv::ProcessOutcome::Status::Finished, 0, "tuned\n", {}});
    EXPECT_EQ(dialogs.messages.size(), 1) << "a command that succeeds shows nothing";

    // No row selected: nothing at all.
    control<QTableView>(*window, "broadcastList")->clearSelection();
    target.calls.clear();
    doubleClickCurrentCell(*window);
    EXPECT_TRUE(target.calls.isEmpty());
    EXPECT_EQ(runner.starts.size(), 2u);
}

TEST_F(BroadcastScheduleWindowTest, ACommandThatCannotStartIsReportedWithItsReason)
{
    services.settings.schedule.tuningCommand = "tune-radio";
    auto window = open();
    select(*window, 0);
    doubleClickCurrentCell(*window);
    // When the command cannot start, the message gives the command line and the reason instead of
    // an exit code. Row 0 is NMC at 8680.1.
    runner.starts[0].started->finish({rv::ProcessOutcome::Status::FailedToStart, 0, {}, "no such program"});
    EXPECT_EQ(dialogs.messages, QStringList{"tune-radio 8680.1\nno such program\n\n"});
}

TEST_F(BroadcastScheduleWindowTest, TheContextMenuActsOnTheRowUnderTheMouse)
{
    // The logged entry is read back from this store below.
    services.logbook.openLogbookStore();
    auto window = open();
    select(*window, 0);
    // Right-click on row 2 (NOJ) while row 0 is selected. With no programmable schedule open the
    // menu has only the logging item.
    QMenu *menu = rightClickList(*window, "broadcastList", cellCentre(*window, 2, rv::kStationColumn));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), "Log transmission");

    now = utc(13, 21, 7); // a rebuild while the menu is open moves the rows
    runOut(*window, "listTimer");
    // The item still acts on NOJ, the broadcast the menu was opened on, though the rebuild moved
    // it. It logs the clock's UTC time as both start and end.
    menu->actions()[0]->trigger();
    menu->close();
    const rv::LogbookRecords logged = services.logbook.logEntriesFrom(0, rv::kAllEntries);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0]->callsign, "NOJ");
    EXPECT_EQ(logged[0]->station, "Kodiak");
    EXPECT_EQ(logged[0]->country, "USA");
    // The logged frequency is the displayed one, 4298.0-1.9.
    EXPECT_EQ(logged[0]->frequencyKHz, 4296.1);
    EXPECT_EQ(logged[0]->timestamp, "2024-03-01 13:21:07");
    EXPECT_EQ(logged[0]->timestampEnd, "2024-03-01 13:21:07");
    EXPECT_TRUE(logged[0]->notes.isEmpty());
    EXPECT_EQ(window->selectedRowNumber(), 0) << "the menu leaves the selection alone";

    // The flag is read when a menu is built, so the next menu has the second item.
    programmableScheduleOpen = true;
    QSignalSpy offered(window.get(), &BroadcastScheduleWindow::programmableEntryOffered);
    QMenu *second =
        rightClickList(*window, "broadcastList", cellCentre(*window, 2, rv::kCallColumn)); // NMC after the rebuild
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->actions().size(), 2);
    EXPECT_EQ(second->actions()[1]->text(), "Add to programmable schedule window");
    second->actions()[1]->trigger();
    second->close();
    ASSERT_EQ(offered.size(), 1);
    // The offered entry carries the displayed frequency and the start, with an empty slant since
    // none was typed.
    EXPECT_EQ(offered[0][0].value<rv::ProgrammableEntry>(),
              (rv::ProgrammableEntry{"NMC", "8680.1", "1200", "Point Reyes", "USA", ""}));

    const QRect last = control<QTableView>(*window, "broadcastList")
                           ->visualRect(control<QTableView>(*window, "broadcastList")->model()->index(3, 0));
    EXPECT_EQ(rightClickList(*window, "broadcastList", QPoint(last.center().x(), last.bottom() + 20)), nullptr)
        << "no menu below the last row";
}

TEST_F(BroadcastScheduleWindowTest, TheStartAlertCountsDownAndAnnouncesTheSelectedBroadcastOnce)
{
    auto window = open();
    QSignalSpy alerts(window.get(), &BroadcastScheduleWindow::notificationRequested);
    // A tick with no row selected leaves the status label empty.
    runOut(*window, "countdownTimer");
    EXPECT_TRUE(control<QLabel>(*window, "alertStatusLabel")->text().isEmpty()) << "no row selected";

    select(*window, 1); // DDH at 1300, alert at 12:59:00 with the lead of 60 seconds
    now = utc(12, 58, 30);
    // The alert is due at 12:59:00, 30 seconds away.
    runOut(*window, "countdownTimer");
    EXPECT_EQ(control<QLabel>(*window, "alertStatusLabel")->text(), "30 seconds until alert");
    now = utc(12, 58, 59);
    runOut(*window, "countdownTimer");
    now = utc(12, 59, 2); // the ticks skipped the second of the alert
    runOut(*window, "countdownTimer");
    // The alert fires on the first tick at or past the alert second, not only on it. It gives a
    // title, the frequency, and station, country and start.
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0], QVariantList({"DDH Fax Transmission", "7878.1 kHz", "Hamburg Germany Starts at 1300 UTC"}));
    // Once announced, the label empties and later ticks for the same broadcast send nothing.
    EXPECT_TRUE(control<QLabel>(*window, "alertStatusLabel")->text().isEmpty());
    now = utc(12, 59, 3);
    runOut(*window, "countdownTimer");
    EXPECT_EQ(alerts.size(), 1) << "announced once";
}

TEST_F(BroadcastScheduleWindowTest, SlantCorrectionsAreStoredAndComeBackInANewWindow)
{
    auto window = open();
    // The slant typed on row 1 also shows on row 3, the other DDH at 7878.1, so slants go with
    // call and displayed frequency.
    typeSlant(*window, 1, "1.0002");
    EXPECT_EQ(column(*window, rv::kSlantColumn), QStringList({"", "1.0002", "", "1.0002"}));
    // The slant is stored as call, frequency and slant joined by tabs.
    EXPECT_EQ(services.settings.schedule.broadcastSkews, QStringList{"DDH\t7878.1\t1.0002"});

    // FileClose is a close by the user and records the window as not open. The slant is already
    // stored, so the next window shows it.
    ASSERT_TRUE(chooseCommand(*window, "FileClose"));
    EXPECT_FALSE(services.settings.windows.windowWasOpen[rv::kBroadcastScheduleWindowNumber]) << "closed by the user";
    window = open();
    EXPECT_EQ(column(*window, rv::kSlantColumn), QStringList({"", "1.0002", "", "1.0002"}));

    quitting = true;
    window->close();
    EXPECT_TRUE(services.settings.windows.windowWasOpen[rv::kBroadcastScheduleWindowNumber])
        << "quitting keeps it open next time";
    EXPECT_EQ(services.settings.schedule.broadcastSkews, QStringList{"DDH\t7878.1\t1.0002"});
}

TEST_F(BroadcastScheduleWindowTest, AReopenedWindowComesBackAtItsLastFrame)
{
    auto window = open();
    const QRect moved(120, 140, 700, 300);
    // Moving the window stores its frame at once, before any close.
    window->setGeometry(moved);
    const rv::WindowSettings &windows = services.settings.windows;
    EXPECT_EQ(QRect(int(windows.windowLeft[rv::kBroadcastScheduleWindowNumber]),
                    int(windows.windowTop[rv::kBroadcastScheduleWindowNumber]),
                    int(windows.windowWidth[rv::kBroadcastScheduleWindowNumber]),
                    int(windows.windowHeight[rv::kBroadcastScheduleWindowNumber])),
              moved)
        << "window number 1 records its frame";

    quitting = true;
    window->close();
    // After a close while quitting, the new window opens at the stored frame.
    window = open();
    EXPECT_EQ(window->geometry(), moved);
}

TEST_F(BroadcastScheduleWindowTest, ClosingWithoutScheduleDataKeepsTheStoredSlants)
{
    services.settings.schedule.broadcastSkews = {"DDH\t7878.1\t1.0002", "NMC\t8680.1\t0.9998"};
    // An empty schedule gives no rows, and closing must leave the stored slants untouched rather
    // than emptied.
    auto window = open(QString());
    EXPECT_EQ(control<QTableView>(*window, "broadcastList")->model()->rowCount(), 0);
    EXPECT_EQ(window->windowTitle(), "Fax Transmission Schedules 1200 UTC") << "the title is still set";
    window->close();
    EXPECT_EQ(services.settings.schedule.broadcastSkews, QStringList({"DDH\t7878.1\t1.0002", "NMC\t8680.1\t0.9998"}));
}

TEST_F(BroadcastScheduleWindowTest, RowsNotOnTheAirAreGreyAndTheirSelectionRed)
{
    auto window = open();
    select(*window, 1);
    // Lets the selection repaint before the viewport is grabbed.
    QApplication::processEvents();
    const QImage list = control<QTableView>(*window, "broadcastList")->viewport()->grab().toImage();
    auto pixelLeftOf = [&](int row) {
        const QRect cell =
            control<QTableView>(*window, "broadcastList")
                ->visualRect(control<QTableView>(*window, "broadcastList")->model()->index(row, rv::kEndColumn));
        // A pixel just inside the End cell's left edge, where the row background shows.
        return list.pixelColor(cell.left() + 3, cell.top() + 3);
    };
    // Selected row 1 keeps the waiting grey instead of a highlight, and row 0, on the air, is not
    // grey.
    EXPECT_EQ(pixelLeftOf(1), rv::BroadcastListModel::kWaitingBackground)
        << "selected but not on the air: no highlight";
    EXPECT_EQ(pixelLeftOf(2), rv::BroadcastListModel::kWaitingBackground);
    EXPECT_NE(pixelLeftOf(0), rv::BroadcastListModel::kWaitingBackground);

    const struct {
        int row;
        bool selected;
        bool highlighted;
        bool red;
    } cases[] = {{0, true, true, false}, {0, false, false, false}, {1, true, false, true}, {1, false, false, false}};
    // cellOptions keeps the selected state only for on-air row 0. A selected waiting row loses it
    // and gets red text.
    for (const auto &c : cases) {
        QStyleOptionViewItem option;
        option.palette.setColor(QPalette::Text, Qt::black);
        option.state = c.selected ? QStyle::State_Selected : QStyle::State_None;
        const QStyleOptionViewItem cell = rv::BroadcastRowDelegate::cellOptions(
            option, control<QTableView>(*window, "broadcastList")->model()->index(c.row, 0));
        EXPECT_EQ(bool(cell.state & QStyle::State_Selected), c.highlighted) << c.row << c.selected;
        EXPECT_EQ(cell.palette.color(QPalette::Text) == QColor(255, 0, 0), c.red) << c.row << c.selected;
    }
}

TEST_F(BroadcastScheduleWindowTest, MenuCommandsActOnTheSelectedBroadcast)
{
    auto window = open();
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Drives the window's menu bar by command name.
    const WindowCommands bar(window.get());

    QGuiApplication::clipboard()->setText("before");
    EXPECT_TRUE(bar.choose("EditCopyFrequency"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before") << "no row selected";
    select(*window, 2);
    EXPECT_TRUE(bar.choose("EditCopyFrequency"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "4296.1");

    // An enabling pass sets each menu item's enabled state again.
    bar.runEnablingPass();
    EXPECT_FALSE(bar.item("EditKiwiSDR")->isEnabled()) << "nothing takes the request yet";
    QSignalSpy kiwi(window.get(), &BroadcastScheduleWindow::kiwiSdrRequested); // takes the request
    bar.runEnablingPass();
    EXPECT_TRUE(bar.item("EditKiwiSDR")->isEnabled());
    EXPECT_TRUE(bar.choose("EditKiwiSDR"));
    ASSERT_EQ(kiwi.size(), 1);
    // The request carries row 2's displayed frequency, that of NOJ.
    EXPECT_EQ(kiwi[0][0].toDouble(), 4296.1);
    control<QTableView>(*window, "broadcastList")->clearSelection();
    bar.runEnablingPass();
    EXPECT_FALSE(bar.item("EditKiwiSDR")->isEnabled()) << "no row selected";
    // Copy Frequency stays enabled with no row selected and then leaves the clipboard alone.
    EXPECT_TRUE(bar.item("EditCopyFrequency")->isEnabled());

    EXPECT_TRUE(bar.choose("FileClose"));
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(services.settings.windows.windowWasOpen[rv::kBroadcastScheduleWindowNumber]);
}

// Copy Frequency puts on the clipboard the Freq column as shown, which a
// double-click tunes the receiver to, whatever the offset setting.
TEST_F(BroadcastScheduleWindowTest, CopyFrequencyCopiesTheFrequencyADoubleClickTunes)
{
    struct Case {
        double offsetKHz;
        QString copied;
        QString tuned;
    };
    // Whole-number frequencies differ: the clipboard keeps one decimal (8682.0), while the tune
    // call prints the number plainly (8682).
    for (const Case &c :
         {Case{-1.9, "8680.1", "tune 8680.1"}, Case{0.0, "8682.0", "tune 8682"}, Case{1.0, "8683.0", "tune 8683"}}) {
        SCOPED_TRACE(c.offsetKHz);
        services.settings.schedule.frequencyOffsetKHz = c.offsetKHz;
        auto window = open();
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        select(*window, 0);
        // NMC is row 0 at 12:00 in every case.
        ASSERT_EQ(window->broadcasts().rows()[0].callsign, "NMC");

        QGuiApplication::clipboard()->clear();
        EXPECT_TRUE(WindowCommands(window.get()).choose("EditCopyFrequency"));
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.copied);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), window->broadcasts().rows()[0].cell(rv::kFreqColumn));

        target.calls.clear();
        doubleClickCurrentCell(*window);
        // The filter keeps only the tune call out of the tuning target's calls.
        EXPECT_EQ(target.calls.filter("tune "), QStringList{c.tuned});
    }
}

TEST_F(BroadcastScheduleWindowTest, RfaxOpensThePublishedScheduleInTheBrowser)
{
    QList<QUrl> opened;
    // The opener records the address and reports success, so no browser starts.
    rv::setUrlOpener([&](const QUrl &address) {
        opened << address;
        return true;
    });
    auto window = open();
    control<QPushButton>(*window, "publishedScheduleButton")->click();
    EXPECT_EQ(opened, QList<QUrl>{QUrl("https://www.weather.gov/media/marine/rfax.pdf")});
}

} // namespace
