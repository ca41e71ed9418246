/*
 * Drives LogbookStore against a real SQLite file in a temporary data folder. Message boxes go to a
 * recording dialog layer that answers at once and keeps each text, and log output goes to a
 * capture. The fixture builds a fresh store on each open() and adds entries through addLogEntry.
 * Results are checked through the store and through SideConnection, a second connection on the
 * same file that also locks it, installs refusing triggers or damages it. When the store retries
 * on its own timer, a test polls with eventually() for a few retry periods and then checks the
 * file's rows and the messages told.
 */
#include "logbook/LogbookStore.h"

#include "FileSizeLimit.h"
#include "LogCapture.h"
#include "NotAFile.h"
#include "PermissionsApply.h"
#include "QtPrinters.h"
#include "base/Dialogs.h"
#include "logbook/KeptEntriesFile.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimeZone>

#include <functional>
#include <optional>

using rv::LogbookRecord;
using rv::LogbookStore;

namespace {

// Runs the event loop until `done` holds or `timeoutMs` passed; answers `done`.
bool eventually(const std::function<bool()> &done, int timeoutMs)
{
    // The loop processes events in slices of at most 20 ms so the store's retry timers can fire.
    // done() is asked once more after the loop, so a condition met in the last slice still counts.
    QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Answers every message box at once and keeps its text.
class RecordingDialogs final : public rv::DialogLayer {
public:
    // Texts in the order they were shown. Tests compare the whole list to prove each spell is told
    // exactly once.
    QStringList messages;
    // Runs inside message(), that is, while the store is in the middle of its report. A test can
    // use it to act at exactly that moment.
    std::function<void()> onMessage;

    void message(QWidget *, const QString &text) override
    {
        messages.append(text);
        if (onMessage)
            onMessage();
    }
    // Every question gets -1 and every picker an empty value, so nothing in a test waits for
    // input.
    int ask(QWidget *, const rv::DialogQuestion &) override { return -1; }
    QString openFile(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString saveFile(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString selectFolder(QWidget *, const QString &, const QString &) override { return {}; }
    QColor pickColor(QWidget *, const QString &, const QColor &) override { return {}; }
};

// Runs statements on the logbook file through a connection of its own.
class SideConnection {
public:
    explicit SideConnection(const QString &file)
    {
        // The connection name is fixed, so the destructor can remove exactly this connection.
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
        m_db.setDatabaseName(file);
        // A busy timeout of 0 makes a locked file fail at once instead of waiting. run() therefore
        // tells immediately whether the store still holds a lock.
        m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        m_db.open();
    }
    ~SideConnection()
    {
        m_db.close();
        // The handle is released before removeDatabase, because Qt warns when a connection that is
        // still referenced is removed.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(kName);
    }
    bool run(const QString &statement)
    {
        QSqlQuery query(m_db);
        return query.exec(statement);
    }
    QString text(const QString &statement)
    {
        QSqlQuery query(m_db);
        return query.exec(statement) && query.next() ? query.value(0).toString() : QStringLiteral("<none>");
    }

private:
    static constexpr const char *kName = "logbook-test-side";
    QSqlDatabase m_db;
};

class LogbookStoreTest : public ::testing::Test {
protected:
    // The layer is installed globally for each test. TearDown destroys the store first, so the
    // layer it reports through is removed only after the store is gone.
    void SetUp() override { rv::setDialogLayer(&dialogs); }
    void TearDown() override
    {
        store.reset();
        rv::setDialogLayer(nullptr);
    }

    LogbookStore &open()
    {
        // make_unique builds the new store before the assignment destroys the old one.
        // openLogbookStore runs only after that, so two stores never open the file at once from
        // here.
        store = std::make_unique<LogbookStore>(dataDir.path());
        store->openLogbookStore();
        return *store;
    }
    // The store is given only dataDir, and tests check that it picks this file inside its own
    // subfolder.
    QString file() const { return dataDir.filePath(QStringLiteral("KVS REDED/KVS-REDED-Logbook.sqlite")); }
    // Creates the folder and overwrites the file. An empty array leaves an empty file, which
    // SQLite opens as a new database.
    void writeFile(const QByteArray &bytes)
    {
        QDir(dataDir.path()).mkpath(QStringLiteral("KVS REDED"));
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The station is derived from the callsign and the end equals the start. The later "not
    // logged" diagnostics line is built from these values and the default 8038.1.
    void addEntry(const QString &callsign, const QString &start, double freq = 8038.1)
    {
        store->addLogEntry(callsign, callsign + QStringLiteral(" station"), QStringLiteral("Land"), start, start, freq,
                           QString());
    }
    // Reads every entry from offset 0.
    rv::LogbookRecords all() { return store->logEntriesFrom(0, rv::kAllEntries); }

    QTemporaryDir dataDir;
    RecordingDialogs dialogs;
    LogCapture log;
    QStringList &diagnostics = log.lines;
    std::unique_ptr<LogbookStore> store;
};

TEST_F(LogbookStoreTest, FirstOpenCreatesFolderFileAndEmptyTable)
{
    open();
    EXPECT_TRUE(QFile::exists(file()));
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_FALSE(store->openFailed());
    EXPECT_EQ(store->numberOfDatabaseRows(), 0);
    EXPECT_TRUE(all().empty());
}

// Entries get IDs 1 and 2 in order of adding, and an update must change every field.
TEST_F(LogbookStoreTest, EntriesAreAddedListedUpdatedAndDeleted)
{
    open();
    addEntry("NMF", "2024-03-05 07:04:09", 12748.1);
    addEntry("JMH", "2024-03-05 08:00:00");
    EXPECT_EQ(store->numberOfDatabaseRows(), 2);

    rv::LogbookRecords records = all();
    ASSERT_EQ(records.size(), 2u);
    const LogbookRecord &first = *records[0];
    EXPECT_EQ(first.id, 1);
    EXPECT_EQ(first.callsign, "NMF");
    EXPECT_EQ(first.station, "NMF station");
    EXPECT_EQ(first.country, "Land");
    EXPECT_EQ(first.timestamp, "2024-03-05 07:04:09");
    EXPECT_EQ(first.timestampEnd, "2024-03-05 07:04:09");
    EXPECT_DOUBLE_EQ(first.frequencyKHz, 12748.1);
    EXPECT_TRUE(first.notes.isEmpty());

    LogbookRecord edited = *records[1];
    edited.callsign = "JMH2";
    edited.station = "Tokyo";
    edited.country = "Japan";
    edited.timestamp = "2024-03-06 01:00:00";
    edited.timestampEnd = "2024-03-06 01:20:00";
    edited.frequencyKHz = 7795.0;
    edited.notes = "clear";
    store->updateLogEntry(&edited);
    // Asks for the one entry with an ID greater than id - 1. For ID 2 that is "after 1, count 1",
    // which yields entry 2.
    rv::LogbookRecords byId = store->logEntriesAfter(edited.id - 1, 1);
    ASSERT_EQ(byId.size(), 1u);
    EXPECT_EQ(byId[0]->callsign, "JMH2");
    EXPECT_EQ(byId[0]->station, "Tokyo");
    EXPECT_EQ(byId[0]->country, "Japan");
    EXPECT_EQ(byId[0]->timestamp, "2024-03-06 01:00:00");
    EXPECT_EQ(byId[0]->timestampEnd, "2024-03-06 01:20:00");
    EXPECT_DOUBLE_EQ(byId[0]->frequencyKHz, 7795.0);
    EXPECT_EQ(byId[0]->notes, "clear");
    EXPECT_EQ(store->numberOfDatabaseRows(), 2);

    store->deleteLogEntry(first.id);
    EXPECT_EQ(store->numberOfDatabaseRows(), 1);
    ASSERT_EQ(all().size(), 1u);
    EXPECT_EQ(all()[0]->callsign, "JMH2");
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// IDs 0, -3 and 42, a record with its default ID and a null pointer each match no row. None of
// them may change the count or show a box.
TEST_F(LogbookStoreTest, WritesThatChangeNoRowLeaveTheCountAlone)
{
    open();
    addEntry("NMF", "2024-03-05 07:04:09");
    store->deleteLogEntry(0);
    store->deleteLogEntry(-3);
    store->deleteLogEntry(42); // no such row
    LogbookRecord noRow;
    noRow.callsign = "X";
    store->updateLogEntry(&noRow);
    store->updateLogEntry(nullptr);
    EXPECT_EQ(store->numberOfDatabaseRows(), 1);
    EXPECT_EQ(all()[0]->callsign, "NMF");
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(LogbookStoreTest, ChangesAreToldByIdUntilTheLogbookIsOpenedAgain)
{
    using Kind = rv::LogbookChange::Kind;
    open();
    const int64_t opened = store->entriesRevision();
    addEntry("NMF", "2024-03-05 07:04:09");
    addEntry("JMH", "2024-03-05 08:00:00");
    addEntry("NOJ", "2024-03-05 09:00:00");
    const int64_t added = store->entriesRevision();
    store->deleteLogEntry(2);
    store->deleteLogEntry(42); // no such entry: no change
    store->deleteLogEntry(3);
    // After 2 and 3 are deleted the largest remaining ID is 1, so SQLite hands out 2 again. The
    // change list then holds Added 2 twice, and its order is what tells the two apart.
    addEntry("KVM70", "2024-03-05 10:00:00"); // the largest ID is free again
    EXPECT_EQ(store->changesSince(opened),
              (std::vector<rv::LogbookChange>{{Kind::Added, 1},
                                              {Kind::Added, 2},
                                              {Kind::Added, 3},
                                              {Kind::Deleted, 2},
                                              {Kind::Deleted, 3},
                                              {Kind::Added, 2}}));
    EXPECT_EQ(store->changesSince(added),
              (std::vector<rv::LogbookChange>{{Kind::Deleted, 2}, {Kind::Deleted, 3}, {Kind::Added, 2}}));
    // An empty list means nothing changed since that revision. A revision the store has not
    // reached yet gives nullopt, which means unknown.
    EXPECT_EQ(store->changesSince(store->entriesRevision()), std::vector<rv::LogbookChange>{});
    EXPECT_EQ(store->changesSince(store->entriesRevision() + 1), std::nullopt);

    // Reopening the unchanged file keeps the history, so the three changes after `added` are still
    // there.
    store->openLogbookStore(); // the same file with the same entries
    EXPECT_EQ(store->changesSince(added)->size(), 3u);
    // The side connection writes a row behind the store's back. The next open sees the file
    // changed and drops the history, so any older revision becomes unknown.
    SideConnection(file()).run("INSERT INTO Loggings (Callsign) VALUES ('ELSEWHERE')");
    store->openLogbookStore(); // another program changed the file meanwhile
    EXPECT_EQ(store->changesSince(added), std::nullopt);
    const int64_t reopened = store->entriesRevision();
    // kKeptChanges + 1 additions push the change made right after `reopened` out of the kept
    // window. Asking from `reopened` needs one change more than is kept, while `reopened + 1`
    // needs exactly kKeptChanges.
    for (int i = 0; i <= LogbookStore::kKeptChanges; ++i)
        addEntry(QStringLiteral("C%1").arg(i), "2024-03-05 11:00:00");
    EXPECT_EQ(store->changesSince(reopened), std::nullopt) << "more changes than are kept";
    EXPECT_EQ(store->changesSince(reopened + 1)->size(), size_t(LogbookStore::kKeptChanges));
}

TEST_F(LogbookStoreTest, EntriesAreReadInRangesOfTheirOrder)
{
    open();
    for (const char *call : {"A", "B", "C", "D", "E"})
        addEntry(call, "2024-03-05 07:04:09");
    // The remaining IDs are A=1, C=3, D=4 and E=5.
    store->deleteLogEntry(2);
    const auto calls = [](const rv::LogbookRecords &records) {
        QStringList result;
        for (const auto &record : records)
            result << record->callsign;
        return result;
    };
    // logEntriesFrom takes a position and a count. Position 2 with count 5 gives only D and E
    // because just four entries remain, and position 4 lies past the end.
    EXPECT_EQ(calls(store->logEntriesFrom(0, 2)), QStringList({"A", "C"}));
    EXPECT_EQ(calls(store->logEntriesFrom(2, 5)), QStringList({"D", "E"}));
    EXPECT_TRUE(store->logEntriesFrom(4, 5).empty());
    EXPECT_EQ(calls(store->logEntriesAfter(0, 2)), QStringList({"A", "C"}));
    // logEntriesAfter takes an ID. After ID 1 the next existing ID is 3, so the result is C and D.
    EXPECT_EQ(calls(store->logEntriesAfter(1, 2)), QStringList({"C", "D"})) << "the next after a gap";
    EXPECT_TRUE(store->logEntriesAfter(5, 2).empty());
    // Counts entries with a smaller ID. Below 2 only A (ID 1) counts, and below 5 A, C and D give
    // 3.
    EXPECT_EQ(store->countLogEntriesBelow(1), 0);
    EXPECT_EQ(store->countLogEntriesBelow(2), 1) << "its own place, for an entry that is gone";
    EXPECT_EQ(store->countLogEntriesBelow(5), 3);
}

TEST_F(LogbookStoreTest, ReopeningReadsTheCountAndListsTheTables)
{
    open();
    addEntry("NMF", "2024-03-05 07:04:09");
    addEntry("JMH", "2024-03-05 08:00:00");
    // The second store is built first but opened only after the first is destroyed. Clearing
    // diagnostics in between means the checked lines come from this open alone: a blank line, the
    // banner, a blank line, then the table names.
    LogbookStore again(dataDir.path());
    diagnostics.clear();
    store.reset();
    again.openLogbookStore();
    EXPECT_EQ(again.numberOfDatabaseRows(), 2);
    EXPECT_FALSE(again.openFailed());
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(diagnostics.mid(0, 4), (QStringList{"", "********* DB opened *********", "", "Loggings"}));
}

// A damaged logbook file is never written over: it is moved aside under a
// name that says so, with its bytes as they were, a new logbook takes the
// entries, and the user hears once where the old file is.
TEST_F(LogbookStoreTest, ADamagedLogbookIsKeptAsideAndANewOneStarted)
{
    // The fixed clock makes the aside name predictable. Colons become hyphens and a Z marks UTC.
    const QDateTime now(QDate(2026, 12, 13), QTime(4, 50, 7), Qt::UTC);
    const QString aside = file() + ".damaged-2026-12-13T04-50-07Z";
    const struct {
        const char *what;
        std::function<void()> damage;
        const char *words;
    } cases[] = {
        {"not a database", [&] { writeFile(QByteArray("this is a text file, not a logbook\n").repeated(200)); },
         "file is not a database"},
        {"a broken page",
         [&] {
             {
                 // A valid table of 40 rows with 500-character notes fills several pages. The 4096
                 // bytes from offset 4096 are then overwritten with 0xff.
                 writeFile({});
                 SideConnection side(file());
                 ASSERT_TRUE(side.run("CREATE TABLE Loggings (ID INTEGER NOT NULL, Timestamp TEXT, TimestampEnd TEXT, "
                                      "Freq REAL, Callsign TEXT, Station TEXT, Country TEXT, Notes TEXT, "
                                      "PRIMARY KEY(ID))"));
                 // The recursive CTE yields x = 1 to 40, which gives callsigns C1 to C40. Each row
                 // gets a note of 500 'n' characters from SQLite's printf.
                 ASSERT_TRUE(side.run("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 40) "
                                      "INSERT INTO Loggings (Callsign, Notes) SELECT 'C' || x, "
                                      "printf('%.500c', 'n') FROM n"));
             }
             QFile f(file());
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             ASSERT_TRUE(f.seek(4096)); // the table's first page
             f.write(QByteArray(4096, '\xff'));
         },
         "database disk image is malformed"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with no store, no messages and no logbook folder, so cases do not see
        // each other's files.
        store.reset();
        dialogs.messages.clear();
        QDir(dataDir.filePath("KVS REDED")).removeRecursively();
        c.damage();
        // The damaged bytes are read before the store opens the file, so the aside copy can be
        // compared with them byte for byte.
        QFile damaged(file());
        ASSERT_TRUE(damaged.open(QIODevice::ReadOnly));
        const QByteArray bytes = damaged.readAll();
        damaged.close();

        store = std::make_unique<LogbookStore>(dataDir.path());
        store->setClock([&] { return now; });
        store->openLogbookStore();
        EXPECT_EQ(dialogs.messages,
                  QStringList{QString("The logbook %1 is damaged and cannot be used (%2). It is kept, unchanged, as "
                                      "%3, and a new logbook is started in its place.")
                                  .arg(file(), c.words, aside)});
        EXPECT_FALSE(store->openFailed());
        addEntry("NMF", "2024-03-05 07:04:09");
        EXPECT_EQ(store->numberOfDatabaseRows(), 1);
        // Read through a second connection, the new file holds only NMF. None of the damaged
        // file's contents were carried over.
        EXPECT_EQ(SideConnection(file()).text("SELECT group_concat(Callsign) FROM Loggings"), "NMF");
        QFile kept(aside);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), bytes);
        EXPECT_EQ(dialogs.messages.size(), 1);
    }

    // Damaged while the program runs (written over in place): the next entry
    // moves it aside, beside the one that took the name first, and is logged.
    dialogs.messages.clear();
    // JMH goes into the fresh logbook. The file is then overwritten in place with 8192 'x' bytes
    // while the store still has it open.
    addEntry("JMH", "2024-03-05 08:00:00");
    {
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.write(QByteArray(8192, 'x'));
    }
    // With the same fixed clock the first aside name is already taken, so "-2" is appended. NMC
    // lands in a new file, and JMH stays only in the moved-aside copy.
    addEntry("NMC", "2024-03-05 09:00:00");
    EXPECT_EQ(store->waitingEntries(), 0);
    EXPECT_EQ(dialogs.messages,
              QStringList{QString("The logbook %1 is damaged and cannot be used (file is not a database). It is kept, "
                                  "unchanged, as %2-2, and a new logbook is started in its place.")
                              .arg(file(), aside)});
    EXPECT_EQ(SideConnection(file()).text("SELECT group_concat(Callsign) FROM Loggings"), "NMC");
    EXPECT_TRUE(QFile::exists(aside)) << "the first one moved aside is left alone";
    EXPECT_EQ(QFileInfo(aside + "-2").size(), 8192);
}

// A damaged logbook in a read-only folder cannot be moved aside yet: the
// entries wait, kept in the program's data folder, until it can.
TEST_F(LogbookStoreTest, ADamagedLogbookThatCannotBeMovedAsideKeepsTheEntries)
{
    writeFile(QByteArray("not a logbook\n").repeated(100));
    const QString folder = dataDir.filePath("KVS REDED");
    const QFile::Permissions writable = QFile::permissions(folder);
    // The folder stays readable and listable but can no longer be written, so the damaged file
    // cannot be renamed.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadUser | QFile::ExeUser));
    {
        PermissionsApply permissions;
        open();
        EXPECT_TRUE(store->openFailed());
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_EQ(dialogs.messages[0],
                  QString("The logbook %1 is damaged and cannot be used (file is not a database), and it cannot be "
                          "moved aside to start a new one (Permission denied). Receptions are kept and will be logged "
                          "once it can be.")
                      .arg(file()));
        addEntry("NMF", "2024-03-05 07:04:09");
        addEntry("JMH", "2024-03-05 08:00:00");
        EXPECT_EQ(store->waitingEntries(), 2);
        EXPECT_EQ(dialogs.messages.size(), 1) << "the user knows already";
        // Place 1 is used here, as it is in the read-only-folder case of the quit test.
        EXPECT_EQ(store->keptEntriesFile(), store->keptEntriesPlaces().value(1)) << "the program's data folder";
        EXPECT_TRUE(QFile::exists(store->keptEntriesFile()));
        ASSERT_TRUE(QFile::setPermissions(folder, writable));
        // No further entry is added. The store's own retry must move the file aside and write both
        // waiting entries within five retry periods.
        ASSERT_TRUE(eventually([&] { return store->waitingEntries() == 0; }, 5 * LogbookStore::kRetryMs));
    }
    EXPECT_EQ(SideConnection(file()).text("SELECT group_concat(Callsign, ' ') FROM Loggings"), "NMF JMH");
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_TRUE(dialogs.messages[1].contains("It is kept, unchanged, as " + file() + ".damaged-"))
        << dialogs.messages[1].toStdString();
    // Once everything is logged, no kept-entries file remains in any place.
    for (const QString &place : store->keptEntriesPlaces())
        EXPECT_FALSE(QFile::exists(place)) << place.toStdString();
}

// A database without the Loggings table is completed quietly and counts as a normal open.
TEST_F(LogbookStoreTest, AnExistingFileWithoutTheTableIsRepaired)
{
    {
        writeFile({});
        SideConnection side(file());
        ASSERT_TRUE(side.run("CREATE TABLE Other (x INTEGER)"));
    }
    open();
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_FALSE(store->openFailed());
    addEntry("NMF", "2024-03-05 07:04:09");
    EXPECT_EQ(store->numberOfDatabaseRows(), 1);
    EXPECT_EQ(all().size(), 1u);
}

// A Loggings table with the wrong columns cannot be used, so it is reported as a connection error
// and the open fails.
TEST_F(LogbookStoreTest, AnUnreadableTableIsAConnectionError)
{
    {
        writeFile({});
        SideConnection side(file());
        ASSERT_TRUE(side.run("CREATE TABLE Loggings (Something TEXT)"));
    }
    open();
    EXPECT_EQ(dialogs.messages, QStringList{"Database Connection Error"});
    EXPECT_TRUE(store->openFailed());
}

TEST_F(LogbookStoreTest, AFolderThatCannotBeMadeIsReportedAsACreationError)
{
    // A plain file at the folder's path makes creating the folder fail.
    QFile blocker(dataDir.filePath(QStringLiteral("KVS REDED")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder belongs
    blocker.close();
    open();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].startsWith("Database error: "));
    EXPECT_TRUE(store->openFailed());
    EXPECT_EQ(store->numberOfDatabaseRows(), 0);
    addEntry("NMF", "2024-03-05 07:04:09");
    // Each entry that cannot be logged here is reported on its own, and the count stays 0.
    EXPECT_EQ(dialogs.messages.size(), 2) << "the entry that could not be logged is reported";
    EXPECT_EQ(store->numberOfDatabaseRows(), 0);
}

// A refusing trigger makes each kind of write fail inside its transaction.
TEST_F(LogbookStoreTest, AFailedWriteIsRolledBackBeforeItsSingleReport)
{
    open();
    addEntry("NMF", "2024-03-05 07:04:09");
    SideConnection side(file());
    // AFTER triggers abort after the row has changed, so each write must be undone by its
    // rollback.
    ASSERT_TRUE(
        side.run("CREATE TRIGGER refuseAdd AFTER INSERT ON Loggings BEGIN SELECT RAISE(ABORT, 'add refused'); END"));
    ASSERT_TRUE(
        side.run("CREATE TRIGGER refuseEdit AFTER UPDATE ON Loggings BEGIN SELECT RAISE(ABORT, 'edit refused'); END"));
    ASSERT_TRUE(side.run(
        "CREATE TRIGGER refuseDelete AFTER DELETE ON Loggings BEGIN SELECT RAISE(ABORT, 'delete refused'); END"));

    // While the box is up another program can write: nothing is left locked.
    QList<bool> othersCouldWrite;
    // BEGIN IMMEDIATE needs the write lock, and with the side's zero busy timeout it fails at once
    // while the store's transaction is still open. Each true therefore shows the rollback happened
    // before the box.
    dialogs.onMessage = [&] { othersCouldWrite.append(side.run("BEGIN IMMEDIATE") && side.run("ROLLBACK")); };

    addEntry("JMH", "2024-03-05 08:00:00");
    // The add of JMH was refused, so the only entry left is NMF.
    LogbookRecord edited = *all()[0];
    edited.callsign = "CHANGED";
    store->updateLogEntry(&edited);
    store->deleteLogEntry(edited.id);

    ASSERT_EQ(dialogs.messages.size(), 3);
    EXPECT_TRUE(dialogs.messages[0].startsWith("Loggings database error: ")) << dialogs.messages[0].toStdString();
    EXPECT_TRUE(dialogs.messages[0].contains("add refused"));
    EXPECT_TRUE(dialogs.messages[1].startsWith("Loggings database error: "));
    EXPECT_TRUE(dialogs.messages[1].contains("edit refused"));
    EXPECT_TRUE(dialogs.messages[2].startsWith("Error deleting log: "));
    EXPECT_TRUE(dialogs.messages[2].contains("delete refused"));
    EXPECT_EQ(othersCouldWrite, (QList<bool>{true, true, true}));

    EXPECT_EQ(store->numberOfDatabaseRows(), 1);
    // One row still named NMF confirms the edit and the delete left no trace.
    EXPECT_EQ(side.text("SELECT COUNT(*) || ' ' || Callsign FROM Loggings"), "1 NMF");

    // Later writes work normally once the cause is gone.
    ASSERT_TRUE(side.run("DROP TRIGGER refuseAdd"));
    addEntry("JMH", "2024-03-05 08:00:00");
    EXPECT_EQ(store->numberOfDatabaseRows(), 2);
    EXPECT_EQ(dialogs.messages.size(), 3);
}

// Another program holding the logbook locked (a second connection in an
// exclusive transaction): the entries wait, in order, and are written once
// the lock is gone. What a write costs meanwhile (a short wait, never
// seconds) is logbook_bench's logbook_entry_meets_a_lock.
TEST_F(LogbookStoreTest, EntriesMeetingALockWaitForItToGo)
{
    open();
    addEntry("NMF", "2024-03-05 07:04:09");
    SideConnection side(file());
    // The exclusive transaction makes every write by the store fail as busy until the ROLLBACK.
    ASSERT_TRUE(side.run("BEGIN EXCLUSIVE"));

    addEntry("JMH", "2024-03-05 08:00:00");
    addEntry("NMC", "2024-03-05 09:00:00");
    ASSERT_EQ(dialogs.messages.size(), 1) << "one message for the whole spell";
    EXPECT_TRUE(dialogs.messages[0].contains("in use by another program")) << dialogs.messages[0].toStdString();
    EXPECT_EQ(store->waitingEntries(), 2);

    ASSERT_TRUE(side.run("ROLLBACK"));
    // The waiting entries are written by the store's timer. The ID order NMF, JMH, NMC shows they
    // kept the order in which they were added.
    ASSERT_TRUE(eventually([&] { return store->waitingEntries() == 0; }, 5 * LogbookStore::kRetryMs));
    EXPECT_EQ(side.text("SELECT group_concat(Callsign, ' ') FROM (SELECT Callsign FROM Loggings ORDER BY ID)"),
              "NMF JMH NMC");
    EXPECT_EQ(store->numberOfDatabaseRows(), 3);

    // The first spell has ended, so meeting a lock again counts as a new spell with its own
    // message.
    ASSERT_TRUE(side.run("BEGIN EXCLUSIVE"));
    addEntry("KVM", "2024-03-05 10:00:00");
    EXPECT_EQ(dialogs.messages.size(), 2) << "a new spell is told again";
    ASSERT_TRUE(side.run("ROLLBACK"));
}

// A logbook merely in use at start is no connection error: the user hears
// that entries will be logged when it frees, and they are.
TEST_F(LogbookStoreTest, ALogbookLockedAtStartIsOpenedAgainForTheNextEntry)
{
    open();
    addEntry("NMF", "2024-03-05 07:04:09");
    // The store is dropped so that open() builds one that meets the lock while opening.
    store.reset();
    SideConnection side(file());
    ASSERT_TRUE(side.run("BEGIN EXCLUSIVE"));
    open();
    EXPECT_TRUE(store->openFailed());
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0],
              "The logbook is in use by another program. Receptions will be logged as soon as it is free.");
    addEntry("JMH", "2024-03-05 08:00:00");
    EXPECT_EQ(store->waitingEntries(), 1);
    EXPECT_EQ(dialogs.messages.size(), 1) << "the user knows already";
    ASSERT_TRUE(side.run("ROLLBACK"));

    // No eventually() here. Adding NMC reopens the logbook and writes the waiting JMH first, as
    // the ID order shows.
    addEntry("NMC", "2024-03-05 09:00:00");
    EXPECT_FALSE(store->openFailed());
    EXPECT_EQ(store->waitingEntries(), 0);
    EXPECT_EQ(store->numberOfDatabaseRows(), 3);
    EXPECT_EQ(side.text("SELECT group_concat(Callsign, ' ') FROM (SELECT Callsign FROM Loggings ORDER BY ID)"),
              "NMF JMH NMC");
    EXPECT_EQ(dialogs.messages.size(), 1);
}

// The logbook's file deleted, or its whole folder removed, while the program
// runs: the next entry makes it anew and is logged there, and the user is
// told once what happened.
TEST_F(LogbookStoreTest, ALogbookDeletedWhileRunningIsMadeAgain)
{
    for (const bool wholeFolder : {false, true}) {
        SCOPED_TRACE(wholeFolder ? "folder removed" : "file deleted");
        dialogs.messages.clear();
        // Each variant starts from an empty folder, so its logbook holds only what it adds.
        QDir(dataDir.filePath("KVS REDED")).removeRecursively();
        open();
        addEntry("NMF", "2024-03-05 07:04:09");
        ASSERT_TRUE(wholeFolder ? QDir(dataDir.filePath("KVS REDED")).removeRecursively() : QFile::remove(file()));

        addEntry("JMH", "2024-03-05 08:00:00");
        addEntry("NMC", "2024-03-05 09:00:00");
        EXPECT_EQ(store->waitingEntries(), 0);
        ASSERT_TRUE(QFile::exists(file()));
        SideConnection side(file());
        // NMF went away with the deleted file. The count of 2 shows the store re-read its row
        // count from the new file.
        EXPECT_EQ(side.text("SELECT group_concat(Callsign, ' ') FROM (SELECT Callsign FROM Loggings ORDER BY ID)"),
                  "JMH NMC");
        EXPECT_EQ(store->numberOfDatabaseRows(), 2);
        ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.messages.join(" | ").toStdString();
        EXPECT_EQ(dialogs.messages[0],
                  "The logbook " + file() +
                      " was deleted (or its folder removed) while the program was running. A "
                      "new logbook is started there, and receptions are logged in it.");
    }
}

// A logbook that cannot be written (its file or its folder read-only) keeps
// the entries, tells the user once, and takes them once it can be written.
TEST_F(LogbookStoreTest, EntriesWaitForAReadOnlyLogbookToBecomeWritable)
{
    const QString folder = dataDir.filePath("KVS REDED");
    const struct {
        const char *what;
        QString path;
        QFile::Permissions readOnly;
        const char *reason;
    } cases[] = {
        {"file", file(), QFile::ReadOwner | QFile::ReadUser, "the file is read-only"},
        {"folder", folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadUser | QFile::ExeUser,
         "its folder is read-only"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.messages.clear();
        // The store is dropped before the permissions change, so the next open meets a logbook
        // that is already read-only.
        store.reset();
        QDir(folder).removeRecursively();
        open();
        addEntry("NMF", "2024-03-05 07:04:09");
        // The current permissions are saved so they can be restored exactly after the read-only
        // phase.
        const QFile::Permissions writable = QFile::permissions(c.path);
        store.reset();
        ASSERT_TRUE(QFile::setPermissions(c.path, c.readOnly));
        {
            PermissionsApply permissions;
            open();
            addEntry("JMH", "2024-03-05 08:00:00");
            addEntry("NMC", "2024-03-05 09:00:00");
            EXPECT_EQ(store->waitingEntries(), 2);
            ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.messages.join(" | ").toStdString();
            EXPECT_EQ(dialogs.messages[0],
                      QString("The logbook %1 cannot be written: %2. This reception is kept and "
                              "will be logged as soon as the logbook can be written.")
                          .arg(file(), c.reason));
            ASSERT_TRUE(QFile::setPermissions(c.path, writable));
            // Restoring the permissions is all it takes: the store's retry writes both entries.
            ASSERT_TRUE(eventually([&] { return store->waitingEntries() == 0; }, 5 * LogbookStore::kRetryMs));
        }
        SideConnection side(file());
        EXPECT_EQ(side.text("SELECT group_concat(Callsign, ' ') FROM (SELECT Callsign FROM Loggings ORDER BY ID)"),
                  "NMF JMH NMC");
        EXPECT_EQ(store->numberOfDatabaseRows(), 3);
        EXPECT_EQ(dialogs.messages.size(), 1);
    }
}

// Entries still waiting when the program ends get one last try; what the
// logbook still refuses is kept in a file (there from the moment they began
// to wait, so a crash loses none either), written into the logbook at the
// next start once it can be, and the file goes then.
TEST_F(LogbookStoreTest, EntriesStillWaitingAtQuitAreKeptAndLoggedAtTheNextStart)
{
    const QString folder = dataDir.filePath("KVS REDED");
    // The lambdas capture `lock` by reference, so emplace and reset act on this one connection
    // across cases.
    std::optional<SideConnection> lock;
    const QFile::Permissions readOnlyFolder = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadUser | QFile::ExeUser;
    const QFile::Permissions writableFolder = readOnlyFolder | QFile::WriteOwner | QFile::WriteUser;
    const QFile::Permissions writableFile = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    const struct {
        const char *what;
        std::function<void()> refuse, allow;
        QString why;
        // The index into keptEntriesPlaces() where the file is expected. Only the read-only folder
        // case uses place 1.
        int place; // of keptEntriesPlaces()
    } cases[] = {
        {"locked",
         [&] {
             lock.emplace(file());
             ASSERT_TRUE(lock->run("BEGIN EXCLUSIVE"));
         },
         [&] { lock.reset(); }, "is in use by another program", 0},
        {"read-only file", [&] { QFile::setPermissions(file(), QFile::ReadOwner | QFile::ReadUser); },
         [&] { QFile::setPermissions(file(), writableFile); }, "cannot be written (the file is read-only)", 0},
        {"read-only folder", [&] { QFile::setPermissions(folder, readOnlyFolder); },
         [&] { QFile::setPermissions(folder, writableFolder); }, "cannot be written (its folder is read-only)", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        store.reset();
        dialogs.messages.clear();
        QDir(folder).removeRecursively();
        open();
        addEntry("NMF", "2024-03-05 07:04:09");
        store.reset();
        PermissionsApply permissions;
        c.refuse();
        open();
        addEntry("JMH", "2024-03-05 08:00:00");
        addEntry("NMC", "2024-03-05 09:00:00");
        ASSERT_EQ(store->waitingEntries(), 2);
        const QString kept = store->keptEntriesPlaces().value(c.place);
        EXPECT_EQ(store->keptEntriesFile(), kept);
        // The file exists as soon as entries begin to wait, not only at quit.
        EXPECT_TRUE(QFile::exists(kept)) << "kept while they wait";

        dialogs.messages.clear();
        diagnostics.clear();
        const QString told = QString("2 receptions could not be logged: the logbook %1 %2. They are kept in %3 and "
                                     "will be logged at the next start.")
                                 .arg(file(), c.why, kept);
        // The quit report comes back as text and goes to the log, with no box.
        EXPECT_EQ(store->keepWaitingEntriesForQuit(), told);
        EXPECT_EQ(dialogs.messages, QStringList()) << "nobody may be there to answer a box";
        EXPECT_TRUE(diagnostics.contains(told));
        store.reset();
        // Destroying the store logs nothing as "not logged", since both entries sit in the kept
        // file.
        EXPECT_EQ(diagnostics.filter("not logged").size(), 0);

        // The next start still meets the refusal. The kept entries are loaded and wait again, and
        // the file stays.
        open(); // the next start, still refused: they go on waiting, still kept
        EXPECT_EQ(store->waitingEntries(), 2);
        EXPECT_TRUE(QFile::exists(kept));
        c.allow();
        dialogs.messages.clear();
        ASSERT_TRUE(eventually([&] { return store->waitingEntries() == 0; }, 5 * LogbookStore::kRetryMs));
        EXPECT_EQ(SideConnection(file()).text(
                      "SELECT group_concat(Callsign, ' ') FROM (SELECT Callsign FROM Loggings ORDER BY ID)"),
                  "NMF JMH NMC");
        EXPECT_EQ(store->numberOfDatabaseRows(), 3);
        // One box tells how many kept entries were finally logged.
        EXPECT_EQ(dialogs.messages,
                  QStringList{"2 receptions kept when the program last ended are now logged in the "
                              "logbook " +
                              file() + "."});
        for (const QString &place : store->keptEntriesPlaces())
            EXPECT_FALSE(QFile::exists(place)) << place.toStdString();
    }

    // A logbook that frees just before the quit takes them in the last try.
    addEntry("NMF", "2024-03-05 10:00:00");
    lock.emplace(file());
    ASSERT_TRUE(lock->run("BEGIN EXCLUSIVE"));
    addEntry("JMH", "2024-03-05 11:00:00");
    ASSERT_EQ(store->waitingEntries(), 1);
    lock.reset();
    EXPECT_EQ(store->keepWaitingEntriesForQuit(), "");
    EXPECT_EQ(store->waitingEntries(), 0);
    EXPECT_EQ(store->numberOfDatabaseRows(), 5);
    for (const QString &place : store->keptEntriesPlaces())
        EXPECT_FALSE(QFile::exists(place)) << place.toStdString();
}

// A disk that refuses the logbook's writes (full) keeps the entries waiting
// instead of dropping them; a quit while it still refuses, with no room for
// the file that would keep them either, lists them in the log.
TEST_F(LogbookStoreTest, EntriesWaitForAFullDiskToMakeRoom)
{
    open();
    addEntry("NMF", "2024-03-05 07:04:09");
    {
        FileSizeLimit full(1);
        addEntry("JMH", "2024-03-05 08:00:00");
        addEntry("NMC", "2024-03-05 09:00:00");
        EXPECT_EQ(store->waitingEntries(), 2);
        ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.messages.join(" | ").toStdString();
        EXPECT_TRUE(dialogs.messages[0].startsWith("The logbook " + file() + " cannot be written ("))
            << dialogs.messages[0].toStdString();
        EXPECT_TRUE(dialogs.messages[0].endsWith(
            "). This reception is kept and will be logged as soon as the logbook can be written."));
        // An empty keptEntriesFile means the waiting entries exist only in memory.
        EXPECT_EQ(store->keptEntriesFile(), "") << "no room for them on disk either";
    }
    // Once `full` goes out of scope, the retry writes both entries in order without another box.
    ASSERT_TRUE(eventually([&] { return store->waitingEntries() == 0; }, 5 * LogbookStore::kRetryMs));
    EXPECT_EQ(SideConnection(file()).text(
                  "SELECT group_concat(Callsign, ' ') FROM (SELECT Callsign FROM Loggings ORDER BY ID)"),
              "NMF JMH NMC");
    EXPECT_EQ(dialogs.messages.size(), 1);

    FileSizeLimit full(1);
    addEntry("KVM", "2024-03-05 10:00:00");
    diagnostics.clear();
    const QString told = store->keepWaitingEntriesForQuit();
    EXPECT_TRUE(told.startsWith("1 reception could not be logged: the logbook " + file() + " cannot be written ("))
        << told.toStdString();
    EXPECT_TRUE(told.contains("). It could not be kept for the next start either (")) << told.toStdString();
    EXPECT_TRUE(told.endsWith("), and is listed in the program's log.")) << told.toStdString();
    // Each field of the lost entry appears in one log line: callsign, station, country, start "to"
    // end, and frequency in kHz.
    EXPECT_EQ(diagnostics
                  .filter("Logbook: not logged: KVM, KVM station, Land, 2024-03-05 10:00:00 to 2024-03-05 "
                          "10:00:00, 8038.1 kHz")
                  .size(),
              1)
        << diagnostics.join('\n').toStdString();
}

// What the last run kept is never dropped: a file of them that cannot be
// read is moved aside and named, and entries the logbook refuses wait.
TEST_F(LogbookStoreTest, KeptEntriesAreNeverDropped)
{
    open();
    // The store is opened only to learn place 0. It is destroyed before the file is written, so
    // the kept entries are read at the next open.
    const QString kept = store->keptEntriesPlaces().value(0);
    const rv::LogbookEntries entries = {
        {"NMF", "Boston", "USA", "2024-03-05 07:04:09", "2024-03-05 07:20:00", 12750.0, "it's \"clear\""}};
    store.reset();
    {
        QFile f(kept);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(rv::encodeKeptEntries(entries));
    }
    SideConnection side(file());
    ASSERT_TRUE(
        side.run("CREATE TRIGGER refuseAdd AFTER INSERT ON Loggings BEGIN SELECT RAISE(ABORT, 'add refused'); END"));
    open();
    EXPECT_EQ(store->waitingEntries(), 1);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].startsWith("The logbook " + file() +
                                               " does not take the receptions kept when the program last ended ("))
        << dialogs.messages[0].toStdString();
    EXPECT_TRUE(dialogs.messages[0].contains("add refused")) << dialogs.messages[0].toStdString();
    EXPECT_TRUE(
        dialogs.messages[0].endsWith("). They stay kept in " + kept + " and will be logged as soon as it does."))
        << dialogs.messages[0].toStdString();
    ASSERT_TRUE(side.run("DROP TRIGGER refuseAdd"));
    ASSERT_TRUE(eventually([&] { return store->waitingEntries() == 0; }, 5 * LogbookStore::kRetryMs));
    // Freq comes back from the REAL column as 12750.0.
    EXPECT_EQ(side.text("SELECT Callsign || '|' || Station || '|' || Country || '|' || Timestamp || '|' || "
                        "TimestampEnd || '|' || Freq || '|' || Notes FROM Loggings"),
              "NMF|Boston|USA|2024-03-05 07:04:09|2024-03-05 07:20:00|12750.0|it's \"clear\"");
    EXPECT_FALSE(QFile::exists(kept));

    store.reset();
    dialogs.messages.clear();
    {
        QFile f(kept);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A cut-off JSON text of 34 bytes, which the aside size check below compares with.
        f.write("{\"entries\": [{\"Callsign\": \"cut off");
    }
    store = std::make_unique<LogbookStore>(dataDir.path());
    store->setClock([] { return QDateTime(QDate(2026, 12, 13), QTime(5, 0), Qt::UTC); });
    store->openLogbookStore();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].startsWith("The receptions kept for the logbook in " + kept + " cannot be read ("))
        << dialogs.messages[0].toStdString();
    EXPECT_TRUE(
        dialogs.messages[0].endsWith("). The file is kept, unchanged, as " + kept + ".damaged-2026-12-13T05-00-00Z."))
        << dialogs.messages[0].toStdString();
    EXPECT_EQ(QFileInfo(kept + ".damaged-2026-12-13T05-00-00Z").size(), 34);
    // Nothing could be read from the file, so nothing waits.
    EXPECT_EQ(store->waitingEntries(), 0);
}

// A FIFO, a link to a device or a folder in the kept entries' place is named
// and left where it is: the start neither waits for a writer nor reads for ever.
TEST(KeptEntriesFile, SomethingElseThanAFileIsRefusedWithoutBeingOpened)
{
    QTemporaryDir dir;
    for (const NotAFile &thing : notFilesIn(dir.path(), "waiting.json")) {
        // The only place offered is the thing itself, so read() has nothing else to fall back on.
        rv::KeptEntriesFile kept([&thing] { return QStringList{thing.path}; });
        QStringList told;
        const rv::LogbookEntries entries = readingWithoutOpening(thing, [&] {
            return kept.read(QDateTime::currentDateTimeUtc(), [&told](const QString &text) { told << text; });
        });
        EXPECT_TRUE(entries.empty()) << thing.kind;
        EXPECT_EQ(told,
                  QStringList{"The receptions kept for the logbook cannot be read: " + thing.path + " is " +
                              thing.kind + ", not a file; it was not read."});
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size(), 3)
            << "nothing moved aside";
    }
}

// After startEmptyLogbook the store is still open and takes new entries at once.
TEST_F(LogbookStoreTest, ResetStartsAnEmptyLogbook)
{
    open();
    addEntry("NMF", "2024-03-05 07:04:09");
    store->startEmptyLogbook();
    EXPECT_EQ(store->numberOfDatabaseRows(), 0);
    EXPECT_FALSE(store->openFailed());
    EXPECT_TRUE(all().empty());
    addEntry("JMH", "2024-03-05 08:00:00");
    EXPECT_EQ(all().size(), 1u);
}

TEST(LogbookTimestamp, ShowsTheDatesOwnFieldsZeroPadded)
{
    const QDate day(2024, 3, 5);
    // An invalid date gives an empty string.
    EXPECT_EQ(LogbookStore::timestampText(QDateTime()), "");
    EXPECT_EQ(LogbookStore::timestampText(QDateTime(day, QTime(7, 4, 9), Qt::UTC)), "2024-03-05 07:04:09");
    EXPECT_EQ(LogbookStore::timestampText(QDateTime(day, QTime(19, 4, 9), Qt::UTC)), "2024-03-05 19:04:09");
    // The year is padded to four digits, so 987 shows as 0987.
    EXPECT_EQ(LogbookStore::timestampText(QDateTime(QDate(987, 12, 31), QTime(0, 0), Qt::UTC)), "0987-12-31 00:00:00");
    // Nothing is converted: a date in another zone shows that zone's fields.
    EXPECT_EQ(LogbookStore::timestampText(QDateTime(day, QTime(1, 30), QTimeZone(10 * 3600))), "2024-03-05 01:30:00");
}

TEST(LogbookTimestamp, CurrentTimeIsUtc)
{
    const QString before = LogbookStore::timestampText(QDateTime::currentDateTimeUtc());
    const QString now = LogbookStore::currentTimestampText();
    const QString after = LogbookStore::timestampText(QDateTime::currentDateTimeUtc());
    // Plain string comparison works because the fixed-width, zero-padded fields sort in time
    // order.
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
    // 19 is the length of "yyyy-MM-dd HH:mm:ss".
    EXPECT_EQ(now.size(), 19);
}

} // namespace
