#include "logbook/LogbookStore.h"

#include "LogCapture.h"
#include "PermissionsApply.h"
#include "QtPrinters.h"
#include "base/Dialogs.h"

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

using rv::DatabaseRecordsClass;
using rv::LogbookStore;

namespace {

// Runs the event loop until `done` holds or `timeoutMs` passed; answers `done`.
bool eventually(const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Answers every message box at once and keeps its text.
class RecordingDialogs final : public rv::DialogLayer {
public:
    QStringList messages;
    std::function<void()> onMessage;

    void message(QWidget *, const QString &text) override
    {
        messages.append(text);
        if (onMessage)
            onMessage();
    }
    int ask(QWidget *, const rv::DialogQuestion &) override { return -1; }
    QString openFile(QWidget *, const QString &, const QString &) override { return {}; }
    QString saveFile(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString selectFolder(QWidget *, const QString &, const QString &) override { return {}; }
    QColor pickColor(QWidget *, const QString &, const QColor &) override { return {}; }
};

// Runs statements on the logbook file through a connection of its own.
class SideConnection {
public:
    explicit SideConnection(const QString &file)
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
        m_db.setDatabaseName(file);
        m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        m_db.open();
    }
    ~SideConnection()
    {
        m_db.close();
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
    void SetUp() override { rv::SetDialogLayer(&dialogs); }
    void TearDown() override
    {
        store.reset();
        rv::SetDialogLayer(nullptr);
    }

    LogbookStore &open()
    {
        store = std::make_unique<LogbookStore>(dataDir.path());
        store->DatabaseOpen();
        return *store;
    }
    QString file() const { return dataDir.filePath(QStringLiteral("KVS REDED/KVS-REDED-Logbook.sqlite")); }
    void writeFile(const QByteArray &bytes)
    {
        QDir(dataDir.path()).mkpath(QStringLiteral("KVS REDED"));
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    void addEntry(const QString &callsign, const QString &start, double freq = 8038.1)
    {
        store->DatabaseAddLog(callsign, callsign + QStringLiteral(" station"), QStringLiteral("Land"), start, start,
                              freq, QString());
    }
    rv::LogbookRecords all() { return store->DatabaseSearch(-1, {}, {}, {}, {}, {}, 0); }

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

TEST_F(LogbookStoreTest, EntriesAreAddedListedUpdatedAndDeleted)
{
    open();
    addEntry("NMF", "2024-03-05 07:04:09", 12748.1);
    addEntry("JMH", "2024-03-05 08:00:00");
    EXPECT_EQ(store->numberOfDatabaseRows(), 2);

    rv::LogbookRecords records = all();
    ASSERT_EQ(records.size(), 2u);
    const DatabaseRecordsClass &first = *records[0];
    EXPECT_EQ(first.id, 1);
    EXPECT_EQ(first.Callsign, "NMF");
    EXPECT_EQ(first.Station, "NMF station");
    EXPECT_EQ(first.Country, "Land");
    EXPECT_EQ(first.Timestamp, "2024-03-05 07:04:09");
    EXPECT_EQ(first.TimestampEnd, "2024-03-05 07:04:09");
    EXPECT_DOUBLE_EQ(first.Freq, 12748.1);
    EXPECT_TRUE(first.Notes.isEmpty());

    DatabaseRecordsClass edited = *records[1];
    edited.Callsign = "JMH2";
    edited.Station = "Tokyo";
    edited.Country = "Japan";
    edited.Timestamp = "2024-03-06 01:00:00";
    edited.TimestampEnd = "2024-03-06 01:20:00";
    edited.Freq = 7795.0;
    edited.Notes = "clear";
    store->DatabaseUpdateRecord(&edited);
    rv::LogbookRecords byId = store->DatabaseSearch(edited.id, {}, {}, {}, {}, {}, 0);
    ASSERT_EQ(byId.size(), 1u);
    EXPECT_EQ(byId[0]->Callsign, "JMH2");
    EXPECT_EQ(byId[0]->Station, "Tokyo");
    EXPECT_EQ(byId[0]->Country, "Japan");
    EXPECT_EQ(byId[0]->Timestamp, "2024-03-06 01:00:00");
    EXPECT_EQ(byId[0]->TimestampEnd, "2024-03-06 01:20:00");
    EXPECT_DOUBLE_EQ(byId[0]->Freq, 7795.0);
    EXPECT_EQ(byId[0]->Notes, "clear");
    EXPECT_EQ(store->numberOfDatabaseRows(), 2);

    store->DatabaseDeleteLog(first.id);
    EXPECT_EQ(store->numberOfDatabaseRows(), 1);
    ASSERT_EQ(all().size(), 1u);
    EXPECT_EQ(all()[0]->Callsign, "JMH2");
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(LogbookStoreTest, WritesThatChangeNoRowLeaveTheCountAlone)
{
    open();
    addEntry("NMF", "2024-03-05 07:04:09");
    store->DatabaseDeleteLog(0);
    store->DatabaseDeleteLog(-3);
    store->DatabaseDeleteLog(42); // no such row
    DatabaseRecordsClass noRow;
    noRow.Callsign = "X";
    store->DatabaseUpdateRecord(&noRow);
    store->DatabaseUpdateRecord(nullptr);
    EXPECT_EQ(store->numberOfDatabaseRows(), 1);
    EXPECT_EQ(all()[0]->Callsign, "NMF");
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
    store->DatabaseDeleteLog(2);
    store->DatabaseDeleteLog(42); // no such entry: no change
    store->DatabaseDeleteLog(3);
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
    EXPECT_EQ(store->changesSince(store->entriesRevision()), std::vector<rv::LogbookChange>{});
    EXPECT_EQ(store->changesSince(store->entriesRevision() + 1), std::nullopt);

    store->DatabaseOpen(); // the same file with the same entries
    EXPECT_EQ(store->changesSince(added)->size(), 3u);
    SideConnection(file()).run("INSERT INTO Loggings (Callsign) VALUES ('ELSEWHERE')");
    store->DatabaseOpen(); // another program changed the file meanwhile
    EXPECT_EQ(store->changesSince(added), std::nullopt);
    const int64_t reopened = store->entriesRevision();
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
    store->DatabaseDeleteLog(2);
    const auto calls = [](const rv::LogbookRecords &records) {
        QStringList result;
        for (const auto &record : records)
            result << record->Callsign;
        return result;
    };
    EXPECT_EQ(calls(store->DatabaseRange(0, 2)), QStringList({"A", "C"}));
    EXPECT_EQ(calls(store->DatabaseRange(2, 5)), QStringList({"D", "E"}));
    EXPECT_TRUE(store->DatabaseRange(4, 5).empty());
    EXPECT_EQ(calls(store->DatabaseAfter(0, 2)), QStringList({"A", "C"}));
    EXPECT_EQ(calls(store->DatabaseAfter(1, 2)), QStringList({"C", "D"})) << "the next after a gap";
    EXPECT_TRUE(store->DatabaseAfter(5, 2).empty());
    EXPECT_EQ(store->DatabaseCountBelow(1), 0);
    EXPECT_EQ(store->DatabaseCountBelow(2), 1) << "its own place, for an entry that is gone";
    EXPECT_EQ(store->DatabaseCountBelow(5), 3);
}

TEST_F(LogbookStoreTest, ReopeningReadsTheCountAndListsTheTables)
{
    open();
    addEntry("NMF", "2024-03-05 07:04:09");
    addEntry("JMH", "2024-03-05 08:00:00");
    LogbookStore again(dataDir.path());
    diagnostics.clear();
    store.reset();
    again.DatabaseOpen();
    EXPECT_EQ(again.numberOfDatabaseRows(), 2);
    EXPECT_FALSE(again.openFailed());
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(diagnostics.mid(0, 4), (QStringList{"", "********* DB opened *********", "", "Loggings"}));
}

TEST_F(LogbookStoreTest, SearchConditionsAreBoundAndCombined)
{
    open();
    addEntry("NMF", "2024-03-05 07:00:00", 12748.1);  // id 1
    addEntry("NMG", "2024-03-05 08:00:00", 8503.9);   // id 2
    addEntry("JMH", "2024-03-05 09:00:00", 12748.1);  // id 3
    addEntry("50%_X", "2024-03-05 10:00:00", 7795.0); // id 4

    struct Case {
        const char *what;
        int64_t id;
        QString from, until, callsign, station, country;
        double freq;
        std::vector<int64_t> ids;
    };
    const std::vector<Case> cases = {
        {"everything", -1, {}, {}, {}, {}, {}, 0, {1, 2, 3, 4}},
        {"id", 3, {}, {}, {}, {}, {}, 0, {3}},
        {"id 0", 0, {}, {}, {}, {}, {}, 0, {}},
        {"frequency", -1, {}, {}, {}, {}, {}, 12748.1, {1, 3}},
        {"from", -1, "2024-03-05 08:00:00", {}, {}, {}, {}, 0, {2, 3, 4}},
        {"until", -1, {}, "2024-03-05 08:00:00", {}, {}, {}, 0, {1, 2}},
        {"between includes both ends", -1, "2024-03-05 08:00:00", "2024-03-05 09:00:00", {}, {}, {}, 0, {2, 3}},
        {"call sign contains", -1, {}, {}, "NM", {}, {}, 0, {1, 2}},
        {"frequency and call sign", -1, {}, {}, "NM", {}, {}, 12748.1, {1}},
        {"station contains", -1, {}, {}, {}, "G sta", {}, 0, {2}},
        {"country", -1, {}, {}, {}, {}, "and", 0, {1, 2, 3, 4}},
        {"wildcards are literal", -1, {}, {}, "%_", {}, {}, 0, {4}},
        {"underscore is literal", -1, {}, {}, "N_F", {}, {}, 0, {}},
        {"a quote cannot change the statement", -1, {}, {}, "' OR '1'='1", {}, {}, 0, {}},
        {"nor a quote in a range", -1, {}, "' OR 1=1 --", {}, {}, {}, 0, {}},
    };
    for (const Case &c : cases) {
        std::vector<int64_t> ids;
        for (const auto &record :
             store->DatabaseSearch(c.id, c.from, c.until, c.callsign, c.station, c.country, c.freq))
            ids.push_back(record->id);
        EXPECT_EQ(ids, c.ids) << c.what;
    }
    EXPECT_EQ(store->numberOfDatabaseRows(), 4);
}

TEST_F(LogbookStoreTest, SearchWritesItsStatementWithoutTheValues)
{
    open();
    diagnostics.clear();
    store->DatabaseSearch(-1, {}, {}, {}, {}, {}, 0);
    store->DatabaseSearch(-1, {}, {}, "NMF", {}, {}, 8038.1);
    EXPECT_EQ(diagnostics,
              (QStringList{"SELECT * FROM Loggings",
                           "SELECT * FROM Loggings WHERE Freq= ? AND Callsign LIKE ? ESCAPE '\\'"}));
}

TEST_F(LogbookStoreTest, AFileThatIsNotADatabaseIsReportedAndLeftAlone)
{
    const QByteArray garbage("this is a text file, not a logbook\n", 35);
    writeFile(garbage.repeated(200));
    open();
    EXPECT_EQ(dialogs.messages, QStringList{"Database Connection Error"});
    EXPECT_TRUE(store->openFailed());
    EXPECT_EQ(store->numberOfDatabaseRows(), 0);

    addEntry("NMF", "2024-03-05 07:04:09");
    EXPECT_TRUE(all().empty());
    EXPECT_EQ(store->numberOfDatabaseRows(), 0);
    ASSERT_EQ(dialogs.messages.size(), 2) << "the entry that could not be logged is reported";
    EXPECT_EQ(dialogs.messages[1],
              "Loggings database error: the logbook could not be opened; this reception was not logged.");
    EXPECT_EQ(store->waitingEntries(), 0);

    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), garbage.repeated(200));
}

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
    QFile blocker(dataDir.filePath(QStringLiteral("KVS REDED")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder belongs
    blocker.close();
    open();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].startsWith("Database error: "));
    EXPECT_TRUE(store->openFailed());
    EXPECT_EQ(store->numberOfDatabaseRows(), 0);
    addEntry("NMF", "2024-03-05 07:04:09");
    EXPECT_EQ(dialogs.messages.size(), 2) << "the entry that could not be logged is reported";
    EXPECT_EQ(store->numberOfDatabaseRows(), 0);
}

// A refusing trigger makes each kind of write fail inside its transaction.
TEST_F(LogbookStoreTest, AFailedWriteIsRolledBackBeforeItsSingleReport)
{
    open();
    addEntry("NMF", "2024-03-05 07:04:09");
    SideConnection side(file());
    ASSERT_TRUE(
        side.run("CREATE TRIGGER refuseAdd AFTER INSERT ON Loggings BEGIN SELECT RAISE(ABORT, 'add refused'); END"));
    ASSERT_TRUE(
        side.run("CREATE TRIGGER refuseEdit AFTER UPDATE ON Loggings BEGIN SELECT RAISE(ABORT, 'edit refused'); END"));
    ASSERT_TRUE(side.run(
        "CREATE TRIGGER refuseDelete AFTER DELETE ON Loggings BEGIN SELECT RAISE(ABORT, 'delete refused'); END"));

    // While the box is up another program can write: nothing is left locked.
    QList<bool> othersCouldWrite;
    dialogs.onMessage = [&] { othersCouldWrite.append(side.run("BEGIN IMMEDIATE") && side.run("ROLLBACK")); };

    addEntry("JMH", "2024-03-05 08:00:00");
    DatabaseRecordsClass edited = *all()[0];
    edited.Callsign = "CHANGED";
    store->DatabaseUpdateRecord(&edited);
    store->DatabaseDeleteLog(edited.id);

    ASSERT_EQ(dialogs.messages.size(), 3);
    EXPECT_TRUE(dialogs.messages[0].startsWith("Loggings database error: ")) << dialogs.messages[0].toStdString();
    EXPECT_TRUE(dialogs.messages[0].contains("add refused"));
    EXPECT_TRUE(dialogs.messages[1].startsWith("Loggings database error: "));
    EXPECT_TRUE(dialogs.messages[1].contains("edit refused"));
    EXPECT_TRUE(dialogs.messages[2].startsWith("Error deleting log: "));
    EXPECT_TRUE(dialogs.messages[2].contains("delete refused"));
    EXPECT_EQ(othersCouldWrite, (QList<bool>{true, true, true}));

    EXPECT_EQ(store->numberOfDatabaseRows(), 1);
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
    ASSERT_TRUE(side.run("BEGIN EXCLUSIVE"));

    addEntry("JMH", "2024-03-05 08:00:00");
    addEntry("NMC", "2024-03-05 09:00:00");
    ASSERT_EQ(dialogs.messages.size(), 1) << "one message for the whole spell";
    EXPECT_TRUE(dialogs.messages[0].contains("in use by another program")) << dialogs.messages[0].toStdString();
    EXPECT_EQ(store->waitingEntries(), 2);

    ASSERT_TRUE(side.run("ROLLBACK"));
    ASSERT_TRUE(eventually([&] { return store->waitingEntries() == 0; }, 5 * LogbookStore::kRetryMs));
    EXPECT_EQ(side.text("SELECT group_concat(Callsign, ' ') FROM (SELECT Callsign FROM Loggings ORDER BY ID)"),
              "NMF JMH NMC");
    EXPECT_EQ(store->numberOfDatabaseRows(), 3);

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
        QDir(dataDir.filePath("KVS REDED")).removeRecursively();
        open();
        addEntry("NMF", "2024-03-05 07:04:09");
        ASSERT_TRUE(wholeFolder ? QDir(dataDir.filePath("KVS REDED")).removeRecursively() : QFile::remove(file()));

        addEntry("JMH", "2024-03-05 08:00:00");
        addEntry("NMC", "2024-03-05 09:00:00");
        EXPECT_EQ(store->waitingEntries(), 0);
        ASSERT_TRUE(QFile::exists(file()));
        SideConnection side(file());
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
        store.reset();
        QDir(folder).removeRecursively();
        open();
        addEntry("NMF", "2024-03-05 07:04:09");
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
            ASSERT_TRUE(eventually([&] { return store->waitingEntries() == 0; }, 5 * LogbookStore::kRetryMs));
        }
        SideConnection side(file());
        EXPECT_EQ(side.text("SELECT group_concat(Callsign, ' ') FROM (SELECT Callsign FROM Loggings ORDER BY ID)"),
                  "NMF JMH NMC");
        EXPECT_EQ(store->numberOfDatabaseRows(), 3);
        EXPECT_EQ(dialogs.messages.size(), 1);
    }
}

TEST_F(LogbookStoreTest, ResetStartsAnEmptyLogbook)
{
    open();
    addEntry("NMF", "2024-03-05 07:04:09");
    store->DatabaseDelete();
    EXPECT_EQ(store->numberOfDatabaseRows(), 0);
    EXPECT_FALSE(store->openFailed());
    EXPECT_TRUE(all().empty());
    addEntry("JMH", "2024-03-05 08:00:00");
    EXPECT_EQ(all().size(), 1u);
}

TEST(LogbookTimestamp, ShowsTheDatesOwnFieldsZeroPadded)
{
    const QDate day(2024, 3, 5);
    EXPECT_EQ(LogbookStore::DateToTimestampString(QDateTime()), "");
    EXPECT_EQ(LogbookStore::DateToTimestampString(QDateTime(day, QTime(7, 4, 9), Qt::UTC)), "2024-03-05 07:04:09");
    EXPECT_EQ(LogbookStore::DateToTimestampString(QDateTime(day, QTime(19, 4, 9), Qt::UTC)), "2024-03-05 19:04:09");
    EXPECT_EQ(LogbookStore::DateToTimestampString(QDateTime(QDate(987, 12, 31), QTime(0, 0), Qt::UTC)),
              "0987-12-31 00:00:00");
    // Nothing is converted: a date in another zone shows that zone's fields.
    EXPECT_EQ(LogbookStore::DateToTimestampString(QDateTime(day, QTime(1, 30), QTimeZone(10 * 3600))),
              "2024-03-05 01:30:00");
}

TEST(LogbookTimestamp, CurrentTimeIsUtc)
{
    const QString before = LogbookStore::DateToTimestampString(QDateTime::currentDateTimeUtc());
    const QString now = LogbookStore::CurrentDateToTimestampString();
    const QString after = LogbookStore::DateToTimestampString(QDateTime::currentDateTimeUtc());
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
    EXPECT_EQ(now.size(), 19);
}

} // namespace
