// The programmable schedule as a window: its trigger through the window's own
// timer with a fake clock, a recording receive side and a fake process runner;
// its file through the dialog layer with real files; sorting by a click on a
// heading; the context menu; placement and closing.
#include "AnsweringDialogs.h"
#include "Controls.h"
#include "ScheduleFakes.h"
#include "ScheduleTestFiles.h"
#include "WindowCommands.h"

#include "FileSizeLimit.h"
#include "base/Dialogs.h"
#include "base/MenuCommands.h"
#include "base/Settings.h"
#include "schedule/views/ProgrammableScheduleWindow.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

using rv::ProgrammableEntry;
using rv::ProgrammableScheduleWindow;

// Builds one window lazily, on first use, wired to the fixture's settings, recording tuning
// target, fake process runner, a text-file filter, a clock that returns `now` and the `quitting`
// flag. Tests drive time by setting `now` and firing the window's timer by hand.
class ProgWindowTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The window is built on the fixture's settings, target and runner, so it is closed and
        // deleted here, before those members are destroyed after TearDown.
        if (m_window)
            m_window->close();
        // With WA_DeleteOnClose, closing only posts a deferred delete. No event loop runs in these
        // tests, so the posted delete is carried out here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ProgrammableScheduleWindow &window()
    {
        if (!m_window) {
            // The lambdas read `now` and `quitting` at each call, so a test can change them after
            // the window exists.
            m_window = new ProgrammableScheduleWindow(rv::WindowCreation{},
                                                      rv::ProgScheduleServices{settings.schedule,
                                                                               settings.windows,
                                                                               target,
                                                                               runner,
                                                                               {"Text File (*.txt)", "txt"},
                                                                               [this] { return now; },
                                                                               [this] { return quitting; }});
            // After the window deletes itself on close, m_window turns null, so a later window()
            // call builds a fresh one.
            m_window->setAttribute(Qt::WA_DeleteOnClose);
            // The placement test checks the saved frame and the open flag right after this step.
            m_window->openStep();
        }
        return *m_window;
    }

    // One tick of the window's timer at that UTC time of the test's day.
    void tickAt(QTime time, int dayOffset = 0)
    {
        // Sets the clock to that time on the fixed test date, plus dayOffset days, in UTC. It then
        // invokes the timer's timeout directly, so each tick lands on an exact second without
        // waiting for the real timer.
        now = QDateTime(QDate(2024, 5, 1).addDays(dayOffset), time, Qt::UTC);
        QMetaObject::invokeMethod(control<QTimer>(window(), "triggerTimer"), "timeout");
    }

    QStringList column(int c)
    {
        QStringList texts;
        // Reads field c of every row in order, through ProgrammableEntry::field.
        for (const ProgrammableEntry &entry : window().entries().entries())
            texts << entry.field(c);
        return texts;
    }

    // Files live in the temporary folder, which is removed with the fixture.
    QString path(const char *name) const { return folder.filePath(name); }

    QTemporaryDir folder;
    rv::Settings settings;
    RecordingTuningTarget target;
    FakeProcessRunner runner;
    // Answers save and question dialogs from its fields and records what was shown. With no save
    // answer queued, a save dialog counts as cancelled.
    AnsweringDialogs dialogs;
    // The clock starts at 00:00:30 on the test date, before any entry used here.
    QDateTime now = QDateTime(QDate(2024, 5, 1), QTime(0, 0, 30), Qt::UTC);
    // Read by the window when it closes: while true, closing keeps the open flag and asks nothing.
    bool quitting = false;

private:
    QPointer<ProgrammableScheduleWindow> m_window;
};

TEST_F(ProgWindowTest, TheTimerFiresTheDueEntryOnceADayWhileAutoSetFreqIsOn)
{
    settings.schedule.autoTune = true;
    settings.schedule.tuningCommand = "tune-radio --usb";
    // The first Freq cell carries text after its number. The receive side gets the whole cell for
    // frequency, while record and the command get only 8080.
    window().addRow({"AAA", "8080; rm -rf ~", "935", "Alpha", "Land", "1.0002"});
    window().addRow({"BBB", "4000", "940", "Beta", "Land", ""});
    EXPECT_EQ(window().windowTitle(), "Programmable Schedule ") << "until the first tick";

    // One second before 09:35:00: the title follows the clock, but nothing fires.
    tickAt(QTime(9, 34, 59));
    EXPECT_EQ(window().windowTitle(), "Programmable Schedule 0934 UTC");
    EXPECT_TRUE(target.calls.isEmpty());

    // 09:35:02 lies in the entry's six-second span, 09:35:00 to 09:35:05, and this is the first
    // tick in it, so it fires here. The slant call carries 1/1.0002, the reciprocal of the cell.
    tickAt(QTime(9, 35, 2));
    EXPECT_EQ(target.calls,
              QStringList({"frequency 8080; rm -rf ~", "record AAA/Alpha/Land/8080",
                           QString("slant %1").arg(1.0 / 1.0002), "tune 8080"}))
        << "the slant is set before the receiver is tuned";
    ASSERT_EQ(runner.starts.size(), 1u);
    // Only the number of the frequency cell reaches the command, as data, never as shell code.
    const rv::CommandLine expected = rv::CommandLine::userShellCommand("tune-radio --usb", {"8080"});
    EXPECT_EQ(runner.starts[0].command.program, expected.program);
    EXPECT_EQ(runner.starts[0].command.arguments, expected.arguments);
    EXPECT_TRUE(runner.starts[0].options.timeLimit.has_value());

    target.calls.clear();
    // Later ticks inside and past the span fire nothing, because the entry already fired today.
    for (int second : {3, 4, 5, 7})
        tickAt(QTime(9, 35, second));
    EXPECT_TRUE(target.calls.isEmpty()) << "an entry fires once";

    settings.schedule.autoTune = false;
    // These ticks cover BBB's whole span, 09:40:00 to 09:40:05, while automatic tuning is off.
    for (int second = 0; second <= 5; ++second)
        tickAt(QTime(9, 40, second));
    EXPECT_EQ(window().windowTitle(), "Programmable Schedule 0940 UTC") << "the title goes on with the gate off";
    settings.schedule.autoTune = true;
    // 09:40:06 is already past the span, so turning the gate back on does not fire BBB.
    tickAt(QTime(9, 40, 6));
    tickAt(QTime(9, 41, 0));
    EXPECT_TRUE(target.calls.isEmpty()) << "a span missed with the gate off is not caught up";

    // On the next UTC day at 09:35:00, AAA fires again and starts a second process.
    tickAt(QTime(9, 35, 0), 1);
    EXPECT_EQ(target.calls.value(0), "frequency 8080; rm -rf ~") << "the next UTC day fires it again";
    EXPECT_EQ(runner.starts.size(), 2u);
}

TEST_F(ProgWindowTest, TheEarlyStartFiresOnceAheadOfTheTime)
{
    settings.schedule.autoTune = true;
    // A 30-second lead moves the due second to 09:34:30, and the ticks from 09:34:25 to 09:34:40
    // cross it once.
    settings.schedule.programmableLeadSeconds = 30;
    // With no receiver control chosen, the frequency is still sent, but no tune call follows. The
    // tuning command is left empty, so no process starts.
    target.controlChosen = false;
    window().addRow({"AAA", "8080", "935", "Alpha", "Land", ""});
    for (int second = 25; second <= 40; ++second)
        tickAt(QTime(9, 34, second));
    EXPECT_EQ(target.calls.filter("frequency").size(), 1);
    EXPECT_FALSE(target.calls.join(' ').contains("tune")) << "no receiver control chosen";
    EXPECT_TRUE(runner.starts.empty()) << "no tuning command set";
}

TEST_F(ProgWindowTest, OpenAndSaveRoundTripByteForByte)
{
    // The second row keeps its spaces and its "4000.0" and "0940" as written. The third row has an
    // empty call and a comma frequency.
    const QByteArray bytes = "AAA\t8080\t935\tX\tY\t\n"
                             " B B \t 4000.0\t0940\t St \tC\t1.0002\n"
                             "\t7880,5\t\t\t\t\n";
    // The file on disk ends with one extra blank line, which the reader drops without counting it
    // as a lost line.
    put(path("prog.txt"), bytes + "\n");
    window().openScheduleFile(path("prog.txt"));
    EXPECT_EQ(window().boundFile(), path("prog.txt"));
    EXPECT_EQ(column(0), QStringList({"AAA", " B B ", ""}));
    EXPECT_TRUE(dialogs.messages.isEmpty());

    // Runs the Save command by name, as the menu would, without a menu index.
    ASSERT_EQ(rv::MenuCommands::instance().run(&window(), "FileSaveProgrammableScheduleWindow", rv::kNoMenuIndex),
              rv::MenuCommands::Outcome::Handled);
    EXPECT_TRUE(dialogs.proposedNames.isEmpty() && dialogs.questions.isEmpty())
        << "a bound file is written without asking; a blank line held nothing to lose";
    // The save writes each field as stored, joined by tabs with one newline per row, so the file
    // equals the bytes above without the blank line.
    EXPECT_EQ(contents(path("prog.txt")), bytes);

    // Read back into a second list: the same rows in the same order.
    ProgrammableScheduleWindow copy(rv::WindowCreation{}, {settings.schedule, settings.windows, target, runner, {}});
    copy.openScheduleFile(path("prog.txt"));
    EXPECT_EQ(copy.entries().entries(), window().entries().entries());
}

TEST_F(ProgWindowTest, ANewWindowAsksForItsFileUntilOneIsChosen)
{
    window().addRow({"AAA", "8080", "935", "X", "Y", ""});
    // An unbound window proposes the default name with the services' filter. Cancelling leaves it
    // unbound.
    chooseCommand(window(), "FileSaveProgrammableScheduleWindow"); // cancelled
    EXPECT_EQ(dialogs.proposedNames, QStringList({"fax-prog-schedule.txt"}));
    EXPECT_EQ(dialogs.proposedFilters, QStringList({"Text File (*.txt)"}));
    EXPECT_TRUE(window().boundFile().isEmpty());

    dialogs.saveAnswers = {path("chosen.txt")};
    // The queued answer picks chosen.txt, binds the window to it and writes the single row.
    chooseCommand(window(), "FileSaveProgrammableScheduleWindow");
    EXPECT_EQ(contents(path("chosen.txt")), "AAA\t8080\t935\tX\tY\t\n");

    window().addRow({"BBB", "4000", "940", "", "", ""});
    // The bound file is written again without a dialog, so only two names were ever proposed.
    chooseCommand(window(), "FileSaveProgrammableScheduleWindow");
    EXPECT_EQ(dialogs.proposedNames.size(), 2) << "once chosen, the file is kept";
    EXPECT_EQ(contents(path("chosen.txt")), "AAA\t8080\t935\tX\tY\t\nBBB\t4000\t940\t\t\t\n");
}

TEST_F(ProgWindowTest, AFailingSaveIsReportedAndKeepsTheOldFile)
{
    const QByteArray old = "OLD\t1\t2\t3\t4\t5\n";
    put(path("prog.txt"), old);
    window().openScheduleFile(path("prog.txt"));
    // 200 rows of about 50 bytes each come to far more than the 1000-byte limit set below.
    for (int i = 0; i < 200; ++i)
        window().addRow({"CALL", "8080.0", "1200", "A station with a long name", "Country", "1.0"});
    {
        // Writing past 1000 bytes fails while the limit is in scope, so the save fails.
        FileSizeLimit limit(1000);
        chooseCommand(window(), "FileSaveProgrammableScheduleWindow");
    }
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].contains("could not be saved")) << dialogs.messages[0].toStdString();
    EXPECT_EQ(contents(path("prog.txt")), old);
    // The old bytes survive, and no other file remains in the folder.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList({"prog.txt"})) << "no temporary file is left";
}

// A file that could not be read, or gave nothing usable, is reported and not
// bound, so a later Save asks instead of overwriting it.
TEST_F(ProgWindowTest, AFileThatGaveNothingUsableIsNotBound)
{
    put(path("notes.txt"), "Shopping list\nmilk, bread\n");
    put(path("empty.txt"), "\n\n");
    const struct {
        const char *file;
        bool bound;
        int messages;
    } cases[] = {
        {"missing.txt", false, 1}, {"notes.txt", false, 1}, {"empty.txt", true, 0}, // nothing a Save could destroy
    };
    for (const auto &c : cases) {
        dialogs.messages.clear();
        ProgrammableScheduleWindow w(rv::WindowCreation{}, {settings.schedule, settings.windows, target, runner, {}});
        w.openScheduleFile(path(c.file));
        EXPECT_EQ(w.boundFile().isEmpty(), !c.bound) << c.file;
        EXPECT_EQ(dialogs.messages.size(), c.messages) << c.file;
        EXPECT_EQ(w.entries().rowCount(), 0) << c.file;
    }

    // A file that was not bound makes Save ask for a name, and cancelling leaves it untouched.
    window().openScheduleFile(path("notes.txt"));
    chooseCommand(window(), "FileSaveProgrammableScheduleWindow"); // the dialog is cancelled
    EXPECT_EQ(dialogs.proposedNames.size(), 1);
    EXPECT_EQ(contents(path("notes.txt")), "Shopping list\nmilk, bread\n");
}

// A file that gave lines the reader could not use is not overwritten without
// a word: Save asks, naming how many lines it would drop, and the user saves
// elsewhere, drops them, or cancels.
TEST_F(ProgWindowTest, SavingOverLinesThatAreNoEntriesAsksFirst)
{
    const QByteArray good = "AAA\t8080\t935\tX\tY\t\n";
    // Four lines are unusable: a comment, a row with five fields, an option in place of a
    // frequency and a negative frequency. Only AAA is read, yet the file is still bound.
    const QByteArray original =
        good + "# my morning faxes\nBBB\t4000\t940\tX\tY\nCCC\t--help\t945\tX\tY\t\nDDD\t-4000\t950\tX\tY\t\n";
    put(path("prog.txt"), original);
    window().openScheduleFile(path("prog.txt"));
    EXPECT_EQ(window().boundFile(), path("prog.txt"));
    EXPECT_EQ(column(0), QStringList{"AAA"});

    // Answer 2 is the third button, Cancel. The question names the dropped-line count and the
    // native path, and the file stays unchanged.
    dialogs.answer = 2; // Cancel
    chooseCommand(window(), "FileSaveProgrammableScheduleWindow");
    ASSERT_EQ(dialogs.questions.size(), 1);
    const rv::DialogQuestion &question = dialogs.questions[0];
    EXPECT_TRUE(question.message.startsWith("4 lines of \"" + QDir::toNativeSeparators(path("prog.txt")) + "\""))
        << question.message.toStdString();
    EXPECT_EQ(question.buttons, QStringList({"Save As...", "Drop and Save", "Cancel"}));
    EXPECT_EQ(contents(path("prog.txt")), original);
    // Dismissing the question acts like Cancel.
    dialogs.answer = -1; // dismissed
    chooseCommand(window(), "FileSaveProgrammableScheduleWindow");
    EXPECT_EQ(contents(path("prog.txt")), original);

    // Save As with no queued answer cancels the save dialog, and the binding stays on prog.txt.
    dialogs.answer = 0; // Save As, cancelled, then to another file
    chooseCommand(window(), "FileSaveProgrammableScheduleWindow");
    EXPECT_EQ(window().boundFile(), path("prog.txt"));
    dialogs.saveAnswers = {path("copy.txt")};
    // Saving elsewhere writes only the good line, leaves the original alone and moves the binding
    // to the new file.
    chooseCommand(window(), "FileSaveProgrammableScheduleWindow");
    EXPECT_EQ(contents(path("copy.txt")), good);
    EXPECT_EQ(contents(path("prog.txt")), original);
    EXPECT_EQ(window().boundFile(), path("copy.txt"));
    const auto asked = dialogs.questions.size();
    // The new file held only entries, so no question is asked.
    chooseCommand(window(), "FileSaveProgrammableScheduleWindow");
    EXPECT_EQ(dialogs.questions.size(), asked) << "the new file held nothing to lose";

    ProgrammableScheduleWindow other(rv::WindowCreation{}, {settings.schedule, settings.windows, target, runner, {}});
    // A second window reads prog.txt afresh and so has its own four dropped lines.
    other.openScheduleFile(path("prog.txt"));
    dialogs.answer = 1; // Drop and Save
    // Answer 1, Drop and Save, overwrites prog.txt with the one good line. The next save asks
    // nothing, as no lines remain to drop.
    chooseCommand(other, "FileSaveProgrammableScheduleWindow");
    EXPECT_EQ(contents(path("prog.txt")), good);
    chooseCommand(other, "FileSaveProgrammableScheduleWindow");
    EXPECT_EQ(dialogs.questions.size(), asked + 1) << "asked once: the lines are gone";
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// A file that is not text (64 KB of random bytes) is refused with a word and
// never bound, so no Save can overwrite it.
TEST_F(ProgWindowTest, AFileThatIsNotTextIsRefused)
{
    // Fills 64 KB with a fixed linear congruential sequence, taking the top byte of each step, so
    // the content is the same on every run.
    QByteArray random(64 * 1024, '\0');
    uint32_t state = 7;
    for (char &byte : random) {
        state = state * 1103515245u + 12345u;
        byte = char(state >> 24);
    }
    put(path("random.bin"), random);
    // The refusal names the native path and says the file is not text. The file is not bound, so
    // the later Save must ask, and cancelling leaves it intact.
    window().openScheduleFile(path("random.bin"));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].contains(QDir::toNativeSeparators(path("random.bin"))));
    EXPECT_TRUE(dialogs.messages[0].contains("not a text file")) << dialogs.messages[0].toStdString();
    EXPECT_EQ(window().entries().rowCount(), 0);
    EXPECT_TRUE(window().boundFile().isEmpty());
    chooseCommand(window(), "FileSaveProgrammableScheduleWindow"); // the dialog is cancelled
    EXPECT_EQ(contents(path("random.bin")), random);
}

TEST_F(ProgWindowTest, EachClickOnAHeadingSortsOnce)
{
    // The times are inserted as 1000, 930, 0940; as text they would sort 0940, 1000, 930.
    for (const char *time : {"1000", "930", "0940"})
        window().addRow({"C", "8080", time, "", "", ""});
    // Shown so that the header is laid out and the click lands on a real section.
    window().show();
    QHeaderView *header = control<QTableView>(window(), "entryList")->horizontalHeader();
    // Each sort raises one layoutChanged, so the spy counts the sorts.
    QSignalSpy sorts(&window().entries(), &QAbstractItemModel::layoutChanged);
    // A point five pixels into the Time heading, at mid height.
    const QPoint timeHeading(header->sectionViewportPosition(2) + 5, header->height() / 2);

    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, timeHeading);
    EXPECT_EQ(sorts.size(), 1);
    EXPECT_EQ(column(2), QStringList({"930", "0940", "1000"})) << "by number, not by text";
    // A second click on the same heading sorts descending.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, timeHeading);
    EXPECT_EQ(sorts.size(), 2);
    EXPECT_EQ(column(2), QStringList({"1000", "0940", "930"}));

    // Adding a row raises no layoutChanged and is not placed in sorted order.
    window().addRow({"C", "8080", "1200", "", "", ""});
    EXPECT_EQ(column(2).last(), "1200") << "a new row goes to the end, not into sorted place";
    EXPECT_EQ(sorts.size(), 2);
}

TEST_F(ProgWindowTest, ContextMenuActsOnTheRowUnderTheMouse)
{
    for (const char *call : {"A", "B", "C"})
        window().addRow({call, "8080", "935", "", "", ""});
    window().show();
    QTableView *list = control<QTableView>(window(), "entryList");
    // The centre of row 1, the row holding B.
    const QPoint onB = list->visualRect(window().entries().index(1, 0)).center();

    QMenu *menu = rightClickList(window(), "entryList", onB);
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts << action->text();
    EXPECT_EQ(texts, QStringList({"Duplicate entry", "Delete entry"}));

    // Both actions act on the row that was right-clicked: duplicate gives A, B, B, C, and delete
    // removes row 1 again.
    menu->actions()[0]->trigger();
    EXPECT_EQ(column(0), QStringList({"A", "B", "B", "C"}));
    menu->actions()[1]->trigger();
    EXPECT_EQ(column(0), QStringList({"A", "B", "C"}));
    menu->close();

    // A point below the last row opens no menu.
    const QPoint belowRows(5, list->visualRect(window().entries().index(2, 0)).bottom() + 20);
    EXPECT_EQ(rightClickList(window(), "entryList", belowRows), nullptr);
}

TEST_F(ProgWindowTest, PlacementOpenFlagAndClosingWithoutAsking)
{
    // Stores a frame for window slot 4, which this window then opens at.
    saveFrame(settings.windows, 4, QRect(150, 160, 500, 300));
    ProgrammableScheduleWindow &w = window();
    EXPECT_EQ(w.geometry(), QRect(150, 160, 500, 300));
    EXPECT_TRUE(settings.windows.windowWasOpen[4]);
    QStringList headings;
    for (int c = 0; c < 6; ++c)
        headings << w.entries().headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headings, QStringList({"Call", "Freq", "Time", "Station", "Country", "Slant"}));
    // The Time column takes the fixed width of 40 from the model's column widths.
    EXPECT_EQ(control<QTableView>(w, "entryList")->horizontalHeader()->sectionSize(2), 40);

    // Resizing is written back to the settings as it happens.
    w.resize(640, 320);
    EXPECT_EQ(settings.windows.windowWidth[4], 640);

    // An unsaved row, to show that closing while quitting does not prompt.
    w.addRow({"AAA", "8080", "935", "", "", ""}); // never saved
    QSignalSpy closing(&w, &ProgrammableScheduleWindow::closing);
    quitting = true;
    w.close();
    EXPECT_TRUE(settings.windows.windowWasOpen[4]) << "quitting keeps the flag";
    EXPECT_EQ(closing.size(), 1);
    EXPECT_TRUE(dialogs.proposedNames.isEmpty() && dialogs.messages.isEmpty()) << "no save prompt";

    // This window runs the same open step, then closes through FileClose with quitting false,
    // which clears the open flag.
    ProgrammableScheduleWindow second(rv::WindowCreation{}, {settings.schedule, settings.windows, target, runner, {}});
    second.openStep();
    quitting = false;
    ASSERT_EQ(rv::MenuCommands::instance().run(&second, "FileClose", rv::kNoMenuIndex),
              rv::MenuCommands::Outcome::Handled);
    EXPECT_FALSE(settings.windows.windowWasOpen[4]) << "the user closed it";
}

} // namespace
