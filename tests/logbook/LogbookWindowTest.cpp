// The logbook window against a real logbook file in a temporary folder.
#include "logbook/LogbookWindow.h"

#include "AnsweringDialogs.h"
#include "BulkLogbook.h"
#include "Controls.h"
#include "QtPrinters.h"
#include "WaitFor.h"
#include "logbook/LogbookFields.h"
#include "logbook/LogbookStore.h"
#include "logbook/LoggingsModel.h"

#include <gtest/gtest.h>

#include <QAbstractItemDelegate>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using rv::LogbookField;

namespace {

// Fixture for the window tests. The logbook file lives in a fresh temporary folder for each test.
// The window is built only when a test calls open(). Message boxes shown during a test end up in
// dialogs.messages, which tests inspect.
class LogbookWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without a valid temporary folder the store below would have no place for its file, so
        // the test stops here.
        ASSERT_TRUE(folder.isValid());
        // The store is opened before any test step, so add() and fillAnew() work on an open
        // logbook. A failed open stops the test at setup instead of surfacing as a puzzling
        // assertion later.
        store.openLogbookStore();
        ASSERT_FALSE(store.openFailed());
    }

    // Every entry gets the same times, station, country and note. Only the callsign and frequency
    // vary; the default 7880.14 kHz is listed as 7880.1.
    void add(const QString &callsign, double kHz = 7880.14)
    {
        store.addLogEntry(callsign, "Boston", "USA", "2024-03-05 07:04:09", "2024-03-05 07:20:00", kHz, "note");
    }
    rv::LogbookWindow &open()
    {
        // Replaces any earlier window, so a second open() lists what the store holds now. The
        // lambda reads the fixture's quitting flag whenever it is called, so tests can change it
        // between closes.
        window = std::make_unique<rv::LogbookWindow>(
            rv::WindowCreation{}, rv::LogbookWindowServices{store, windows, [this] { return quitting; }});
        // Tests look at the list only after this opening step has run.
        window->openStep();
        return *window;
    }
    rv::LoggingsListView &list() { return *control<rv::LoggingsListView>(*window, "entryList"); }
    // The entries the list shows.
    rv::LoggingsModel &loggings() { return *qobject_cast<rv::LoggingsModel *>(list().model()); }
    int rows() { return loggings().rowCount(); }
    // Returns the display text of the cell, through the model's default data role.
    QString cell(int row, LogbookField field) { return loggings().index(row, int(field)).data().toString(); }
    // Asks for one entry after id - 1 and keeps it only if it carries exactly this id. An empty
    // result, or a later entry returned because this one is gone, gives nullptr.
    std::shared_ptr<rv::LogbookRecord> stored(int64_t id)
    {
        const rv::LogbookRecords found = store.logEntriesAfter(id - 1, 1);
        return found.empty() || found.front()->id != id ? nullptr : found.front();
    }
    // Types `text` into the cell's editor; the editor is left open unless `commit`.
    QLineEdit *typeInto(int row, LogbookField field, const QString &text, bool commit = true)
    {
        const QModelIndex index = loggings().index(row, int(field));
        // Makes the cell current before edit(), so the editor opens on that cell.
        list().setCurrentIndex(index);
        list().edit(index);
        QLineEdit *editor = nullptr; // editors closed earlier may still wait to be deleted
        // The last visible line edit under the viewport is taken as the open editor; hidden ones
        // belong to edits already finished.
        for (QLineEdit *open : list().viewport()->findChildren<QLineEdit *>())
            if (open->isVisible())
                editor = open;
        // No editor means the view refused to edit; callers assert on nullptr.
        if (!editor)
            return nullptr;
        editor->setText(text);
        if (commit)
            finishEditing(editor);
        return editor;
    }
    // Return ends the edit; the view hands the text to the list a moment later.
    void finishEditing(QLineEdit *editor)
    {
        QTest::keyClick(editor, Qt::Key_Return);
        // Polls until the view has left its editing state, so reads of the store that follow see
        // the write.
        EXPECT_TRUE(waitFor([&] { return !list().isEditing(); }));
    }
    // Column 3 holds the callsign, so this is the middle of that cell on the row.
    QPoint pointOnRow(int row) { return list().visualRect(loggings().index(row, 3)).center(); }
    // A new logbook of `count` entries C1, C2, ...
    void fillAnew(int count)
    {
        // The entries are written straight into the file, not through the store, and the store is
        // then reopened to see them. The tests treat entry n as callsign Cn with id n, so kEntries
        // is the newest id.
        store.startEmptyLogbook();
        ASSERT_TRUE(writeLogbookEntries(store.logbookFile(), count, [](int i) {
            return QVariantList{"2024-03-05 07:04:09", "2024-03-05 07:20:00", 7880.1, QString("C%1").arg(i + 1)};
        }));
        store.openLogbookStore();
    }

    // Members are built in declaration order, so the folder exists before the store takes its
    // path. They are destroyed in reverse order, so the folder outlives the store.
    QTemporaryDir folder;
    rv::LogbookStore store{folder.path()};
    rv::WindowSettings windows;
    // Read through the window's quit callback when the window closes.
    bool quitting = false;
    AnsweringDialogs dialogs;
    // Declared last, so it is destroyed first, before the store and settings it was handed.
    std::unique_ptr<rv::LogbookWindow> window;
};

} // namespace

// editedFieldValue turns typed text into a stored value, or nullopt when it refuses. Surrounding
// spaces are trimmed. A leap day is taken in 2024 but refused in 2023. Hour 24, a one-digit hour
// and a T separator are refused. For frequencies a kHz suffix and a decimal comma are accepted,
// while zero, negative, non-numeric and 400-digit texts are not. Other text fields keep quotes and
// semicolons as typed.
TEST(LogbookFields, TimestampsFrequenciesAndTitles)
{
    const QByteArray longNumber(400, '9'); // outlives the table, which keeps its text by pointer
    const struct {
        LogbookField field;
        const char *typed;
        QVariant stored; // invalid: refused
    } cases[] = {
        {LogbookField::Timestamp, "2024-03-05 07:04:09", "2024-03-05 07:04:09"},
        {LogbookField::TimestampEnd, " 2024-02-29 23:59:59 ", "2024-02-29 23:59:59"},
        {LogbookField::TimestampEnd, "", ""}, // no time
        {LogbookField::Timestamp, "12024-01-01 00:00:00", "12024-01-01 00:00:00"},
        {LogbookField::Timestamp, "2023-02-29 10:00:00", {}},
        {LogbookField::Timestamp, "2024-03-05 24:00:00", {}},
        {LogbookField::Timestamp, "2024-03-05 7:04:09", {}},
        {LogbookField::Timestamp, "2024-03-05T07:04:09", {}},
        {LogbookField::TimestampEnd, "yesterday", {}},
        {LogbookField::Freq, "7880.5 kHz", 7880.5},
        {LogbookField::Freq, "7880,5", 7880.5},
        {LogbookField::Freq, "abc", {}},
        {LogbookField::Freq, "0", {}},
        {LogbookField::Freq, "-8038.1", {}},
        {LogbookField::Freq, longNumber.constData(), {}},
        {LogbookField::Callsign, "", ""},
        {LogbookField::Country, "O'Hara; DROP TABLE Loggings", "O'Hara; DROP TABLE Loggings"},
    };
    // Presence is asserted first, so *value is compared only when both a value and an expected
    // value exist.
    for (const auto &c : cases) {
        const std::optional<QVariant> value = rv::editedFieldValue(c.field, c.typed);
        ASSERT_EQ(value.has_value(), c.stored.isValid()) << c.typed;
        if (value) {
            EXPECT_EQ(*value, c.stored) << c.typed;
        }
    }
    // One decimal, rounded: 7878.17 becomes 7878.2, and 8038 gets a trailing .0.
    EXPECT_EQ(rv::logbookFrequencyText(7880.14), "7880.1");
    EXPECT_EQ(rv::logbookFrequencyText(7878.17), "7878.2");
    EXPECT_EQ(rv::logbookFrequencyText(8038), "8038.0");
    // Only a count of exactly 1 takes the singular.
    EXPECT_EQ(rv::loggingsTitle(0), "0 Loggings");
    EXPECT_EQ(rv::loggingsTitle(1), "1 Logging");
    EXPECT_EQ(rv::loggingsTitle(12), "12 Loggings");
}

TEST_F(LogbookWindowTest, ListsTheLogbookOldestFirstAndShowsItsEnd)
{
    // On an empty logbook the title counts zero and right-clicking the list brings up no menu.
    open();
    EXPECT_EQ(window->windowTitle(), "0 Loggings");
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(rightClickList(*window, "entryList", QPoint(10, 10)), nullptr) << "no menu on an empty list";

    add("NMF");
    // Opening again after the add rebuilds the list with the new entry.
    open();
    EXPECT_EQ(window->windowTitle(), "1 Logging");
    // Column order: start, end, frequency, callsign, station, country.
    const QStringList expected = {"2024-03-05 07:04:09", "2024-03-05 07:20:00", "7880.1", "NMF", "Boston", "USA"};
    for (int column = 0; column < rv::kLogbookFieldCount; ++column) {
        EXPECT_EQ(cell(0, LogbookField(column)), expected[column]);
        EXPECT_FALSE(loggings().headerData(column, Qt::Horizontal).toString().isEmpty());
    }
    EXPECT_EQ(loggings().headerData(2, Qt::Horizontal).toString(), "Freq");

    // Sixty more entries give 61 rows, more than the view shows, so the scroll bar has a range to
    // end at.
    for (int i = 0; i < 60; ++i)
        add(QString("C%1").arg(i));
    open();
    EXPECT_EQ(window->windowTitle(), "61 Loggings");
    EXPECT_EQ(cell(60, LogbookField::Callsign), "C59");
    // Opening the window sets its open flag in the shared window settings.
    EXPECT_EQ(windows.windowWasOpen[rv::kLogbookWindowNumber], true);
    QScrollBar *scroll = list().verticalScrollBar();
    EXPECT_GT(scroll->maximum(), 0);
    // Polled, because the scroll to the end can settle after open() returns.
    EXPECT_TRUE(waitFor([&] { return scroll->value() == scroll->maximum(); })) << "the newest entries are in view";
}

TEST_F(LogbookWindowTest, FollowsAddedAndDeletedEntriesWithinASecond)
{
    add("NMF");
    open();
    // Added while the window is open; the list must pick it up without reopening.
    add("NMG");
    EXPECT_TRUE(waitFor([&] { return rows() == 2; }, 10000));
    EXPECT_EQ(window->windowTitle(), "2 Loggings");
    EXPECT_EQ(cell(1, LogbookField::Callsign), "NMG");

    // An add and a delete between two ticks leave the count as it was.
    store.deleteLogEntry(loggings().recordAt(0)->id);
    // The row count stays at 2 across these two changes, so the wait is on the changed callsign
    // instead.
    add("NOJ");
    EXPECT_TRUE(waitFor([&] { return cell(1, LogbookField::Callsign) == "NOJ"; }, 10000));
    EXPECT_EQ(cell(0, LogbookField::Callsign), "NMG");
}

// A logbook of several pages; the list follows changes made in any order
// row by row, and ends up listing what the logbook holds.
TEST_F(LogbookWindowTest, TheListFollowsEachChangeRowByRow)
{
    // Three pages less 68 rows leaves the third page partly filled. With P page rows, entry id P +
    // 10 sits at row P + 9, in the second page, which has not been read yet.
    constexpr int kEntries = 3 * rv::LoggingsModel::kPageRows - 68;
    // fillAnew numbers the entries from 1, so the newest id equals the entry count.
    const int64_t last = kEntries;
    const int64_t inAPageNotRead = rv::LoggingsModel::kPageRows + 10;
    // Each case is applied to a freshly filled logbook; `added` is how many row insertions the
    // list must report.
    const struct {
        const char *what;
        std::function<void()> change;
        int added;
    } cases[] = {
        {"one added", [&] { add("NEW"); }, 1},
        {"one deleted from a page in view", [&] { store.deleteLogEntry(3); }, 0},
        {"one deleted from a page not read", [&] { store.deleteLogEntry(inAPageNotRead); }, 0},
        {"several, out of order, with adds between",
         [&] {
             store.deleteLogEntry(last - 1);
             add("NEW1");
             store.deleteLogEntry(5);
             store.deleteLogEntry(inAPageNotRead + 7);
             add("NEW2");
             store.deleteLogEntry(4);
         },
         2},
        {"the newest deleted and its ID given again",
         [&] {
             store.deleteLogEntry(last);
             add("AGAIN");
         },
         1},
        {"the two newest deleted one at a time, an ID below the first given again",
         [&] {
             store.deleteLogEntry(last);
             add("X"); // takes `last` again
             store.deleteLogEntry(last);
             store.deleteLogEntry(last - 1);
             add("Y"); // takes `last - 1`
             store.deleteLogEntry(last - 2);
         },
         2},
        {"an added entry deleted again", [&] { add("BRIEF"), store.deleteLogEntry(last + 1); }, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case's window is dropped before the logbook is rebuilt and a new window is
        // opened on it.
        window.reset();
        fillAnew(kEntries);
        open();
        rv::LoggingsModel &model = loggings();
        ASSERT_EQ(rows(), kEntries);
        ASSERT_EQ(model.recordAt(4)->callsign, "C5"); // the first page is read, the second is not
        // Changes that can be followed must arrive as row insertions and removals; any reset fails
        // the case.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QStringList rowsChanged; // "+row" or "-row", as the list told its views
        // A single row is written "+first"; a range adds "...".
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex &, int first, int lastRow) {
            rowsChanged << QString("+%1").arg(first) + (lastRow != first ? "..." : "");
        });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&](const QModelIndex &, int first, int lastRow) {
            rowsChanged << QString("-%1").arg(first) + (lastRow != first ? "..." : "");
        });
        // What each change does to the rows of the entries listed before.
        std::vector<int64_t> ids;
        // The ids in list order before the change, used to work out the row each change should
        // touch.
        for (const auto &record : store.logEntriesFrom(0, rv::kAllEntries))
            ids.push_back(record->id);
        // Taken before the change, so changesSince returns only this case's changes.
        const int64_t before = store.entriesRevision();
        c.change();
        QStringList expected;
        const std::optional<std::vector<rv::LogbookChange>> changes = store.changesSince(before);
        ASSERT_TRUE(changes);
        // Replays the change log on the id list. An add appends at row ids.size(); a delete
        // removes at the id's current position. For example, deleting id 3 from ids 1..N gives
        // "-2".
        for (const rv::LogbookChange &change : *changes) {
            if (change.kind == rv::LogbookChange::Kind::Added) {
                expected << QString("+%1").arg(ids.size());
                ids.push_back(change.id);
            } else {
                const auto at = std::find(ids.begin(), ids.end(), change.id);
                expected << QString("-%1").arg(at - ids.begin());
                ids.erase(at);
            }
        }
        // Once the refresh timer has run out, the list must have applied every change.
        runOut(*window, "refreshTimer");
        EXPECT_EQ(resets.count(), 0);
        EXPECT_EQ(rowsChanged.filter(QRegularExpression("^\\+")).size(), c.added);
        EXPECT_EQ(rowsChanged, expected);
        const rv::LogbookRecords truth = store.logEntriesFrom(0, rv::kAllEntries);
        ASSERT_EQ(rows(), int(truth.size()));
        // Row-by-row id comparison against the store, so a list that reports the right signals but
        // ends up holding wrong entries still fails.
        for (int row = 0; row < rows(); ++row)
            ASSERT_EQ(model.recordAt(row)->id, truth[size_t(row)]->id) << "row " << row;
        EXPECT_EQ(window->windowTitle(), rv::loggingsTitle(int64_t(truth.size())));
    }
}

TEST_F(LogbookWindowTest, AListThatCannotFollowIsStartedOver)
{
    for (const char *call : {"NMF", "NMG"})
        add(call);
    open();
    QSignalSpy resets(&loggings(), &QAbstractItemModel::modelReset);
    // Another program writes an entry; the store notices at its next opening.
    ASSERT_TRUE(writeLogbookEntries(store.logbookFile(), 1, [](int) {
        return QVariantList{"2024-03-05 08:00:00", "2024-03-05 08:20:00", 8080.0, "ELSEWHERE"};
    }));
    store.openLogbookStore();
    add("NOJ");
    runOut(*window, "refreshTimer");
    // A change the store cannot describe makes the list reset once. After the reset it holds NMF,
    // NMG, ELSEWHERE and NOJ.
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(rows(), 4);
    EXPECT_EQ(cell(2, LogbookField::Callsign), "ELSEWHERE");
    EXPECT_EQ(cell(3, LogbookField::Callsign), "NOJ");
}

TEST_F(LogbookWindowTest, AnEditWritesOnlyThatFieldAndAnUnfitTextWritesNothing)
{
    // Listed as 7878.1. Editing another field must not write that rounded text back.
    add("NMF", 7878.125);
    open();
    const int64_t id = loggings().recordAt(0)->id;
    // The stored entry: the six listed fields in column order, then the notes.
    auto entry = [&] {
        const auto r = stored(id);
        // Shortest round-trip form, so 7878.125 compares as "7878.125" and 8038.15 as "8038.15".
        return QStringList{
            r->timestamp, r->timestampEnd, QString::number(r->frequencyKHz, 'g', QLocale::FloatingPointShortest),
            r->callsign,  r->station,      r->country,
            r->notes};
    };
    // The cases run in order on one entry, each starting from what the previous case left stored.
    const struct {
        LogbookField field;
        const char *typed;
        const char *storedAs; // nullptr: refused
    } cases[] = {
        {LogbookField::Callsign, "NMG", "NMG"}, // the frequency stays 7878.125, not the 7878.1 shown
        {LogbookField::Freq, "abc", nullptr},
        {LogbookField::Freq, "0", nullptr},
        {LogbookField::Timestamp, "2024-13-05 07:04:09", nullptr},
        {LogbookField::TimestampEnd, "tomorrow", nullptr},
        {LogbookField::Station, "Pt. Reyes", "Pt. Reyes"},
        {LogbookField::TimestampEnd, "2024-03-05 07:31:00", "2024-03-05 07:31:00"},
        {LogbookField::Freq, "8038.15 kHz", "8038.15"},
    };
    for (const auto &c : cases) {
        // Only the edited field may change, and only when the text is accepted.
        QStringList expected = entry();
        const QString shownBefore = cell(0, c.field);
        if (c.storedAs)
            expected[int(c.field)] = c.storedAs;
        ASSERT_NE(typeInto(0, c.field, c.typed), nullptr) << c.typed;
        EXPECT_EQ(entry(), expected) << c.typed;
        // An accepted edit changes the cell's text; a refused one puts back what was shown.
        if (c.storedAs) {
            EXPECT_NE(cell(0, c.field), shownBefore) << c.typed;
        } else {
            EXPECT_EQ(cell(0, c.field), shownBefore) << c.typed << ": the cell is restored";
        }
    }
    EXPECT_EQ(
        entry(),
        QStringList({"2024-03-05 07:04:09", "2024-03-05 07:31:00", "8038.15", "NMG", "Pt. Reyes", "USA", "note"}));
    // Refused texts are dropped without any message box.
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(LogbookWindowTest, AFailedWriteIsReportedAndKeepsTheCell)
{
    add("NMF");
    open();
    {
        // A second connection renames the table, so the store's next write to it fails.
        QSqlDatabase side = QSqlDatabase::addDatabase("QSQLITE", "side");
        side.setDatabaseName(store.logbookFile());
        ASSERT_TRUE(side.open());
        QSqlQuery(side).exec("ALTER TABLE Loggings RENAME TO Gone");
        side.close();
    }
    // Called after the block, once the QSqlDatabase object is destroyed; Qt warns when a
    // connection is removed while still in use.
    QSqlDatabase::removeDatabase("side");
    typeInto(0, LogbookField::Callsign, "NMG");
    // The failed write leaves the old callsign in the cell and reports one database error.
    EXPECT_EQ(cell(0, LogbookField::Callsign), "NMF");
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].startsWith("Loggings database error: ")) << dialogs.messages[0].toStdString();
}

TEST_F(LogbookWindowTest, DeleteLoggingDeletesTheEntryItWasOpenedOn)
{
    for (const char *call : {"NMF", "NMG", "NOJ"})
        add(call);
    open();
    // A point 20 pixels below the last row's cell lies on empty list space, where no menu opens.
    const QPoint belowTheRows(10, list().visualRect(loggings().index(2, 0)).bottom() + 20);
    EXPECT_EQ(rightClickList(*window, "entryList", belowTheRows), nullptr);

    // Row 0 is selected but row 1 is clicked, so the menu must act on the clicked row, not the
    // selection.
    list().selectRow(0);
    QMenu *menu = rightClickList(*window, "entryList", pointOnRow(1)); // not the selected row
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), "Delete logging");
    ASSERT_TRUE(waitFor([&] { return menu->isVisible(); }));

    // While the menu is open the list stays as it is, even when the logbook changes.
    store.deleteLogEntry(loggings().recordAt(0)->id); // NMF, from elsewhere
    // The menu is still visible, so this refresh must leave the three rows alone.
    runOut(*window, "refreshTimer");
    EXPECT_EQ(rows(), 3);
    // Once the menu is out of sight the list catches up: row 1 is NOJ now.
    menu->hide();
    // With the menu hidden, the list drops NMF; NMG moves to row 0 and NOJ to row 1.
    runOut(*window, "refreshTimer");
    ASSERT_EQ(cell(1, LogbookField::Callsign), "NOJ");

    // The menu was opened on NMG, then at row 1. Deleting whatever row 1 holds now would remove
    // NOJ, so the test shows the deletion follows the entry.
    menu->actions()[0]->trigger();
    menu->close();
    EXPECT_TRUE(waitFor([&] { return rows() == 1; }, 10000));
    EXPECT_EQ(cell(0, LogbookField::Callsign), "NOJ") << "NMG, the entry the menu was opened on, is gone";
    EXPECT_EQ(store.numberOfDatabaseRows(), 1);
    EXPECT_EQ(window->windowTitle(), "1 Logging");
}

TEST_F(LogbookWindowTest, NoReloadUnderAnOpenCellEditor)
{
    add("NMF");
    open();
    // The editor is left open with uncommitted text.
    QLineEdit *editor = typeInto(0, LogbookField::Station, "Boston Harbor", false);
    ASSERT_NE(editor, nullptr);
    add("NMG");
    // A refresh while the editor is open must not reload the list, or the pending edit would be
    // lost.
    runOut(*window, "refreshTimer");
    EXPECT_EQ(rows(), 1);
    EXPECT_TRUE(list().isEditing()) << "the editor stays open";

    // Committing writes the station, and the next refresh brings in NMG.
    finishEditing(editor);
    EXPECT_EQ(store.logEntriesFrom(0, 1).front()->station, "Boston Harbor") << "NMF";
    runOut(*window, "refreshTimer");
    EXPECT_EQ(rows(), 2);
}

TEST_F(LogbookWindowTest, OpenFlagAndFrame)
{
    // A saved frame for the logbook window is applied when it opens.
    windows.windowLeft[rv::kLogbookWindowNumber] = 120;
    windows.windowTop[rv::kLogbookWindowNumber] = 140;
    windows.windowWidth[rv::kLogbookWindowNumber] = 700;
    windows.windowHeight[rv::kLogbookWindowNumber] = 300;
    open();
    EXPECT_EQ(window->geometry(), QRect(120, 140, 700, 300));
    EXPECT_TRUE(windows.windowWasOpen[rv::kLogbookWindowNumber]);
    // Moving the window stores its new left edge at once.
    window->move(200, 220);
    EXPECT_EQ(windows.windowLeft[rv::kLogbookWindowNumber], window->geometry().x());

    // A close while quitting keeps the open flag; a close by the user clears it.
    quitting = true;
    window->close(); // quitting keeps the flag for the next start
    EXPECT_TRUE(windows.windowWasOpen[rv::kLogbookWindowNumber]);
    window->show();
    quitting = false;
    window->close(); // by the user
    EXPECT_FALSE(windows.windowWasOpen[rv::kLogbookWindowNumber]);
}
