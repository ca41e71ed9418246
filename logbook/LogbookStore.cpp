/*
 * Keeps the SQLite logbook: opens or creates the file, writes each reception through a queue of
 * waiting entries, and serves reads, edits, deletes and a change log to the windows. addLogEntry
 * appends to m_waiting, and writeWaitingEntries drains it front first, one transaction per entry.
 * While the file is locked, read-only, refusing writes or damaged, the queue stays, m_retry fires
 * later, and KeptEntriesFile mirrors the queue on disk. openLogbookStore must run first, because
 * addLogEntry drops entries while no connection exists. Every change bumps m_entriesRevision and
 * is kept in m_changes, so readers can ask changesSince() for a bounded list or relist after a
 * reopen.
 */
#include "logbook/LogbookStore.h"

#include "base/Dialogs.h"
#include "base/Guarded.h"
#include "base/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <utility>

namespace rv {

namespace {

const QString kFolderName = QStringLiteral("KVS REDED");
const QString kFileName = QStringLiteral("KVS-REDED-Logbook.sqlite");
const QString kKeptEntriesName = QStringLiteral("KVS-REDED-Logbook-waiting.json");

// The whole schema. "IF NOT EXISTS" also repairs an existing file that lost its table.
const QString kSchema =
    QStringLiteral("CREATE TABLE IF NOT EXISTS Loggings (ID INTEGER NOT NULL, Timestamp TEXT, TimestampEnd TEXT, "
                   "Freq REAL, Callsign TEXT, Station TEXT, Country TEXT, Notes TEXT, PRIMARY KEY(ID));");
// Fails to prepare when any named column is missing; LIMIT 0 keeps it from returning rows.
const QString kReadEveryColumn =
    QStringLiteral("SELECT ID, Timestamp, TimestampEnd, Freq, Callsign, Station, Country, Notes FROM Loggings LIMIT 0");
const QString kCountRows = QStringLiteral("SELECT COUNT(ID) FROM Loggings");

const QString kWriteError = QStringLiteral("Loggings database error: ");
const QString kDeleteError = QStringLiteral("Error deleting log: ");
const QString kConnectionError = QStringLiteral("Database Connection Error");
// The first message is for a reception that has to wait; the second is for the open itself.
const QString kLockedMessage = QStringLiteral("The logbook is in use by another program. This reception is kept and "
                                              "will be logged as soon as the logbook is free.");
const QString kLockedAtOpenMessage = QStringLiteral("The logbook is in use by another program. Receptions will be "
                                                    "logged as soon as it is free.");
const QString kNotOpenedMessage = QStringLiteral("the logbook could not be opened; this reception was not logged.");

// Whether this process may write `path`, by its effective rights as SQLite has them.
bool mayWrite(const QString &path)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0;
}

QString newConnectionName()
{
    // Qt keys connections by name and replaces one added under an existing name, so each store
    // takes its own.
    static std::atomic<int> serial{0};
    return QStringLiteral("rivadur-logbook-%1").arg(++serial);
}

// Texts are stored as texts, an empty one included, never as NULL.
QVariant storedText(const QString &text)
{
    // A null QString binds as SQL NULL, while an empty non-null one binds as an empty text.
    return text.isNull() ? QString(QLatin1String("")) : text;
}

// Runs a statement; the error, which is not valid when there was none.
QSqlError execute(const QSqlDatabase &db, const QString &statement)
{
    QSqlQuery query(db);
    // A default QSqlError is invalid, which callers read as success.
    if (query.exec(statement))
        return {};
    qCWarning(lcLogbook).noquote() << QStringLiteral("Logbook: %1: %2").arg(statement, query.lastError().text());
    return query.lastError();
}

// Prepares `statement`, binds `values` to its "?" marks in order and runs it.
bool runBound(QSqlQuery &query, const QString &statement, const QVariantList &values)
{
    if (!query.prepare(statement))
        return false;
    for (const QVariant &value : values)
        query.addBindValue(value);
    return query.exec();
}

// The column of a field; the statement takes only these fixed names.
QString columnOf(LogbookField field)
{
    // Indexed by the enum's value, so the order must match LogbookField. Only these fixed names
    // ever reach the statement text in updateLogField.
    static const char *const kColumns[kLogbookFieldCount] = {"Timestamp", "TimestampEnd", "Freq",
                                                             "Callsign",  "Station",      "Country"};
    return QString::fromLatin1(kColumns[int(field)]);
}

std::shared_ptr<LogbookRecord> recordOfRow(const QSqlQuery &row)
{
    // Columns are read by name, so the column order of SELECT * does not matter.
    auto record = std::make_shared<LogbookRecord>();
    record->timestamp = row.value(QStringLiteral("Timestamp")).toString();
    record->timestampEnd = row.value(QStringLiteral("TimestampEnd")).toString();
    record->callsign = row.value(QStringLiteral("Callsign")).toString();
    record->station = row.value(QStringLiteral("Station")).toString();
    record->country = row.value(QStringLiteral("Country")).toString();
    record->notes = row.value(QStringLiteral("Notes")).toString();
    record->frequencyKHz = row.value(QStringLiteral("Freq")).toDouble();
    record->id = row.value(QStringLiteral("ID")).toLongLong();
    return record;
}

} // namespace

// SQLite's answers when another connection holds the file locked, when the
// file cannot be written (a read-only file or folder), and when it is damaged.
LogbookStore::Wait LogbookStore::waitOf(const QSqlError &error)
{
    // The driver hands out extended codes too; their low byte is the primary one.
    switch (error.nativeErrorCode().toInt() & 0xff) {
    case 5: // SQLITE_BUSY
    case 6: // SQLITE_LOCKED
        return Wait::Locked;
    case 8: // SQLITE_READONLY
        return Wait::Unwritable;
    case 10: // SQLITE_IOERR
    case 13: // SQLITE_FULL
        return Wait::DiskRefuses;
    case 11: // SQLITE_CORRUPT
    case 26: // SQLITE_NOTADB
        return Wait::Damaged;
    // An error with no native code also ends here, since toInt of an empty text gives 0. For
    // example, an extended code of 261 masks to 5 and counts as Locked.
    default:
        return Wait::No;
    }
}

// A damage or a refusing disk is named by SQLite's own words alone.
LogbookStore::WriteOutcome LogbookStore::WriteOutcome::failure(const QSqlError &error)
{
    const Wait wait = waitOf(error);
    // Other waits use error.text(), which also carries the driver's part.
    return failure(wait == Wait::Damaged || wait == Wait::DiskRefuses ? error.databaseText() : error.text(), wait);
}

std::optional<LogbookStore::FileIdentity> LogbookStore::identityOf(const QString &path)
{
    struct stat status { };
    // An empty path or a failed stat gives no identity. A file put in the old one's place has
    // another inode, so it compares unequal.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return FileIdentity{uint64_t(status.st_dev), uint64_t(status.st_ino)};
}

LogbookStore::LogbookStore(QString dataFolder)
    : m_dataFolder(std::move(dataFolder)), m_connectionName(newConnectionName())
{
    // Single-shot: each wait restarts it, and runGuarded wraps the retry.
    m_retry.setSingleShot(true);
    m_retry.setInterval(kRetryMs);
    QObject::connect(&m_retry, &QTimer::timeout,
                     [this] { runGuarded("LogbookStore.retry", [this] { writeWaitingEntries(); }); });
}

LogbookStore::~LogbookStore()
{
    // An empty queue deletes the file, and unchanged entries are not rewritten.
    m_kept.keep(m_waiting);
    // An empty file() means the entries reached no place, so each is at least logged.
    if (m_kept.file().isEmpty())
        for (const LogbookEntry &entry : m_waiting)
            qCWarning(lcLogbook).noquote() << QStringLiteral("Logbook: not logged, and not kept: %1 %2 %3 kHz")
                                                  .arg(entry.callsign, entry.timestamp)
                                                  .arg(entry.freq);
    dropConnection();
}

QString LogbookStore::logbookFolder() const
{
    // With no folder given, the standard data location is used; if that is empty too, every path
    // below is empty.
    QString dataFolder =
        m_dataFolder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) : m_dataFolder;
    return dataFolder.isEmpty() ? QString() : QDir(dataFolder).filePath(kFolderName);
}

QString LogbookStore::logbookFile() const
{
    QString folder = logbookFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(kFileName);
}

QStringList LogbookStore::keptEntriesPlaces() const
{
    const QString folder = logbookFolder();
    if (folder.isEmpty())
        return {};
    // The second place is a sibling of the logbook folder, named after the application.
    const QString programFolder = QDir(QFileInfo(folder).path()).filePath(QCoreApplication::applicationName());
    return {QDir(folder).filePath(kKeptEntriesName), QDir(programFolder).filePath(kKeptEntriesName)};
}

void LogbookStore::openLogbookStore()
{
    WriteOutcome opened = openLogbook();
    // Damage found at open moves the file aside and starts a new logbook.
    if (opened.wait == Wait::Damaged)
        opened = replaceDamagedLogbook(opened.error);
    if (!opened.notice.isEmpty())
        tell(opened.notice);
    if (opened.wait == Wait::Locked) {
        // Entries wait for it; the user need not hear it again for the first of them.
        m_waitReported = Wait::Locked;
        tell(kLockedAtOpenMessage);
    } else if (!opened.ok) {
        // Kept so that quitMessage and waitMessage can give the reason later.
        m_waitReported = opened.wait;
        m_waitError = opened.error;
        tell(opened.error);
    }
    // Entries from the last run are loaded once, after the open, and written at once.
    takeUpKeptEntries();
    if (!m_waiting.empty())
        writeWaitingEntries();
}

LogbookStore::WriteOutcome LogbookStore::openLogbook()
{
    if (!m_dbSQL.isValid()) {
        m_dbSQL = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        // Makes SQLite wait up to kBusyWaitMs for a lock before answering busy.
        m_dbSQL.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyWaitMs));
    }
    // The previous identity and row count are saved to detect a change; both are reset until the
    // open succeeds.
    const std::optional<FileIdentity> fileBefore = std::exchange(m_openedFile, std::nullopt);
    const int64_t rowsBefore = std::exchange(m_numberOfDatabaseRows, 0);
    m_reopenBeforeWriting = false;
    const QString file = logbookFile();
    if (file.isEmpty()) {
        // Without a data folder the driver would open a throw-away database instead.
        m_gDBError = true;
        return WriteOutcome::failure(QStringLiteral("Database error: no folder for user data"));
    }
    QDir().mkpath(logbookFolder());
    // The new name applies only at the next open.
    m_dbSQL.close();
    m_dbSQL.setDatabaseName(file);
    // An existing file is opened and checked; a missing one is created with the schema.
    const WriteOutcome opened = QFileInfo::exists(file) ? connectLogbook() : createLogbook();
    m_gDBError = !opened.ok;
    if (opened.ok) {
        m_openedFile = identityOf(file);
        m_numberOfDatabaseRows = countLogEntries();
    }
    // Another file, or the same one changed meanwhile: readers list it again.
    if (m_openedFile != fileBefore || m_numberOfDatabaseRows != rowsBefore) {
        m_changesAfter = ++m_entriesRevision;
        m_changes.clear();
    }
    return opened;
}

LogbookStore::WriteOutcome LogbookStore::replaceDamagedLogbook(const QString &damage)
{
    const QString file = logbookFile();
    // Closed first, so the connection does not hold the file being renamed.
    m_dbSQL.close();
    const MovedAside moved = moveAsideAsDamaged(file, m_clock());
    // Nothing was moved: the logbook stays damaged and receptions keep waiting.
    if (moved.path.isEmpty()) {
        m_gDBError = true;
        return WriteOutcome::failure(QStringLiteral("The logbook %1 is damaged and cannot be used (%2), and it cannot "
                                                    "be moved aside to start a new one (%3). Receptions are kept and "
                                                    "will be logged once it can be.")
                                         .arg(file, damage, moved.error),
                                     Wait::Damaged);
    }
    qCWarning(lcLogbook).noquote()
        << QStringLiteral("Logbook: %1 is damaged (%2), moved to %3").arg(file, damage, moved.path);
    // The old name no longer exists, so this reopen creates a fresh logbook.
    WriteOutcome opened = openLogbook();
    opened.notice = QStringLiteral("The logbook %1 is damaged and cannot be used (%2). It is kept, unchanged, as %3, "
                                   "and a new logbook is started in its place.")
                        .arg(file, damage, moved.path);
    return opened;
}

LogbookStore::WriteOutcome LogbookStore::createLogbook()
{
    QSqlDatabase &db = m_dbSQL;
    // An open failure or a schema failure; an invalid error means both succeeded.
    const QSqlError error = db.open() ? execute(db, kSchema) : db.lastError();
    if (!error.isValid())
        return WriteOutcome::success();
    // Closed on failure, so write() refuses until a reopen.
    db.close();
    return WriteOutcome::failure(QStringLiteral("Database error: ") + error.text(), waitOf(error));
}

// Recreates a missing Loggings table and checks that every column and every
// row can be read (a damaged file shows here).
LogbookStore::WriteOutcome LogbookStore::connectLogbook()
{
    QSqlDatabase &db = m_dbSQL;
    QSqlError error = db.open() ? execute(db, kSchema) : db.lastError();
    // Each check runs only while there is no error yet, so the first failure is the one kept.
    for (const QString &check : {kReadEveryColumn, kCountRows})
        if (!error.isValid())
            error = execute(db, check);
    if (!error.isValid()) {
        reportOpenedTables();
        return WriteOutcome::success();
    }
    qCWarning(lcLogbook).noquote() << QStringLiteral("Logbook: cannot use %1: %2").arg(db.databaseName(), error.text());
    db.close();
    const Wait wait = waitOf(error);
    // Only damage keeps SQLite's own words; other failures become the generic text with their wait
    // kind.
    return wait == Wait::Damaged ? WriteOutcome::failure(error) : WriteOutcome::failure(kConnectionError, wait);
}

void LogbookStore::reportOpenedTables()
{
    qCDebug(lcLogbook) << "";
    qCDebug(lcLogbook) << "********* DB opened *********";
    qCDebug(lcLogbook) << "";
    for (const QString &table : m_dbSQL.tables())
        qCDebug(lcLogbook).noquote() << table;
}

void LogbookStore::dropConnection()
{
    if (!m_dbSQL.isValid())
        return;
    m_dbSQL.close();
    // The handle is emptied before removeDatabase, which warns while a QSqlDatabase for the
    // connection is still alive.
    m_dbSQL = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

void LogbookStore::startEmptyLogbook()
{
    // Dropping the connection releases the file so it can be deleted. openLogbookStore then
    // creates a new one; kept entries are not read again, since they were loaded once already.
    dropConnection();
    QDir().mkpath(logbookFolder());
    const QString file = logbookFile();
    if (QFileInfo::exists(file) && !QFile::remove(file))
        qCWarning(lcLogbook).noquote() << QStringLiteral("Logbook: cannot delete %1").arg(file);
    openLogbookStore();
}

int64_t LogbookStore::countLogEntries()
{
    QSqlQuery query(m_dbSQL);
    // A failed count reads as 0 rows.
    if (!query.exec(kCountRows) || !query.next())
        return 0;
    return query.value(0).toLongLong();
}

// One write as its own transaction. A failure is rolled back before the caller
// reports it, so no transaction stays open behind a message box.
LogbookStore::WriteOutcome LogbookStore::write(const QString &statement, const QVariantList &values)
{
    QSqlDatabase &db = m_dbSQL;
    auto failed = [](const QSqlError &error) { return WriteOutcome::failure(error); };
    if (!db.isOpen())
        return WriteOutcome::failure(QStringLiteral("the logbook is not open"));
    if (!db.transaction())
        return failed(db.lastError());
    QSqlQuery query(db);
    if (!runBound(query, statement, values)) {
        const QSqlError error = query.lastError();
        // The statement is finished before rollback or commit so that it no longer holds the
        // transaction.
        query.finish();
        db.rollback();
        return failed(error);
    }
    // Read before finish() releases the query.
    const int rowsChanged = query.numRowsAffected();
    const int64_t insertedId = query.lastInsertId().toLongLong();
    query.finish();
    if (!db.commit()) {
        const QSqlError error = db.lastError();
        // A commit that fails, for example on a lock, is rolled back so no transaction stays open.
        db.rollback();
        return failed(error);
    }
    return WriteOutcome::success(rowsChanged, insertedId);
}

void LogbookStore::addLogEntry(const QString &callsign, const QString &station, const QString &country,
                               const QString &timestamp, const QString &timestampEnd, double freq, const QString &notes)
{
    // No connection was ever made: the entry is logged to the program's log only, neither queued
    // nor kept.
    if (!m_dbSQL.isValid()) {
        qCWarning(lcLogbook).noquote() << QStringLiteral("Logbook: never opened, not logged: %1").arg(callsign);
        return;
    }
    m_waiting.push_back({callsign, station, country, timestamp, timestampEnd, freq, notes});
    // Marks the queue as changed so the next keep writes the new entry, and the write is tried at
    // once.
    m_kept.changed();
    writeWaitingEntries();
}

LogbookStore::WriteOutcome LogbookStore::add(const LogbookEntry &entry)
{
    const WriteOutcome outcome =
        write(QStringLiteral("INSERT INTO Loggings (Timestamp, TimestampEnd, Freq, Callsign, Station, Country, Notes) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?)"),
              {storedText(entry.timestamp), storedText(entry.timestampEnd), entry.freq, storedText(entry.callsign),
               storedText(entry.station), storedText(entry.country), storedText(entry.notes)});
    // The row count and the change log move only when a row was really inserted.
    if (outcome.ok && outcome.rowsChanged > 0) {
        m_numberOfDatabaseRows += outcome.rowsChanged;
        recordChange(LogbookChange::Kind::Added, outcome.insertedId);
    }
    return outcome;
}

void LogbookStore::writeWaitingEntries(QDeadlineTimer deadline)
{
    // Stops when the queue is empty or the deadline passes; keepWaitingEntriesForQuit passes a
    // kQuitWriteMs deadline.
    while (!m_waiting.empty() && !deadline.hasExpired()) {
        QString notice;
        const WriteOutcome outcome = writeFirstWaiting(notice);
        // Each message comes last: while it is up, new entries may arrive.
        if (outcome.wait != Wait::No) {
            m_retry.start();
            m_kept.keep(m_waiting);
            if (!notice.isEmpty())
                tell(notice);
            m_waitError = outcome.error;
            if (std::exchange(m_waitReported, outcome.wait) != outcome.wait)
                tell(waitMessage(outcome));
            return;
        }
        // A failure that is not a wait is permanent: the entry leaves the queue and the error is
        // reported.
        takeFirstWaiting(outcome.ok);
        if (!notice.isEmpty())
            tell(notice);
        if (!outcome.ok)
            tell(kWriteError + outcome.error);
        // Once every entry from the last run is dealt with, one summary is given; for example 3
        // kept and all 3 written gives "3 receptions kept when the program last ended are now
        // logged".
        if (m_fromLastRun == 0 && m_loggedFromLastRun > 0) {
            const int64_t logged = std::exchange(m_loggedFromLastRun, 0);
            tell(QStringLiteral("%1 kept when the program last ended %2 now logged in the logbook %3.")
                     .arg(logged == 1 ? QStringLiteral("The reception") : QStringLiteral("%1 receptions").arg(logged),
                          logged == 1 ? QStringLiteral("is") : QStringLiteral("are"), logbookFile()));
        }
    }
    // Mirrors the queue on disk; an empty queue removes the file.
    m_kept.keep(m_waiting);
    if (!m_waiting.empty())
        return; // out of time
    // All written: the next wait of any kind is reported again, and retries stop.
    m_waitReported = Wait::No;
    m_retry.stop();
}

void LogbookStore::takeFirstWaiting(bool logged)
{
    m_waiting.pop_front();
    m_kept.changed();
    // Entries from the last run sit at the front of the queue, so popping from the front counts
    // them down.
    if (m_fromLastRun > 0) {
        --m_fromLastRun;
        m_loggedFromLastRun += logged ? 1 : 0;
    }
    // The kept file follows before anything is told: a box may stay up for long.
    m_kept.keep(m_waiting);
}

LogbookStore::WriteOutcome LogbookStore::writeFirstWaiting(QString &notice)
{
    if (!m_gDBError && !m_reopenBeforeWriting) {
        // Checks whether the open file was deleted or replaced, unless a reopen is already due.
        notice = lostFileNotice();
        m_reopenBeforeWriting = !notice.isEmpty();
    }
    // Reopens when the last open failed or the file is lost or read-only.
    WriteOutcome outcome = m_gDBError || m_reopenBeforeWriting ? openLogbook() : WriteOutcome::success();
    if (outcome.ok)
        outcome = add(m_waiting.front());
    // Damage found by the open or the insert replaces the file, and the insert is tried once more.
    if (outcome.wait == Wait::Damaged) {
        outcome = replaceDamagedLogbook(outcome.error);
        // Notices are joined with a blank line between them.
        notice += (notice.isEmpty() ? QString() : QStringLiteral("\n\n")) + outcome.notice;
        if (outcome.ok)
            outcome = add(m_waiting.front());
    }
    // A permanent failure on an entry from the last run becomes a wait, so the entry stays queued;
    // otherwise, with no open logbook, the error gets a plainer text.
    if (!outcome.ok && outcome.wait == Wait::No) {
        if (m_fromLastRun > 0)
            outcome.wait = Wait::Refused; // what the last run kept is never dropped
        else if (m_gDBError)
            outcome.error = kNotOpenedMessage;
    }
    // A connection that met a read-only logbook stays read-only: the next try opens a new one.
    if (outcome.wait == Wait::Unwritable)
        m_reopenBeforeWriting = true;
    return outcome;
}

void LogbookStore::takeUpKeptEntries()
{
    // Runs only once per store.
    if (std::exchange(m_keptLoaded, true))
        return;
    const LogbookEntries kept = m_kept.read(m_clock(), [this](const QString &text) { tell(text); });
    m_fromLastRun = int64_t(kept.size());
    // Placed before any newer entry.
    m_waiting.insert(m_waiting.begin(), kept.begin(), kept.end());
}

QString LogbookStore::keepWaitingEntriesForQuit()
{
    if (m_waiting.empty())
        return {};
    {
        // While quitting, tell() writes to the log instead of showing boxes; the previous state is
        // restored afterwards.
        const bool wasQuitting = std::exchange(m_quitting, true);
        writeWaitingEntries(QDeadlineTimer(kQuitWriteMs));
        m_quitting = wasQuitting;
    }
    // No retries after quitting.
    m_retry.stop();
    if (m_waiting.empty())
        return {};
    const QString text = quitMessage();
    qCWarning(lcLogbook).noquote() << text;
    // When nothing could be kept, each entry is written out in full to the program's log.
    if (m_kept.file().isEmpty())
        for (const LogbookEntry &entry : m_waiting)
            qCWarning(lcLogbook).noquote()
                << QStringLiteral("Logbook: not logged: %1, %2, %3, %4 to %5, %6 kHz")
                       .arg(entry.callsign, entry.station, entry.country, entry.timestamp, entry.timestampEnd)
                       .arg(entry.freq);
    return text;
}

QString LogbookStore::quitMessage() const
{
    const bool one = m_waiting.size() == 1;
    const QString file = logbookFile();
    QString why;
    // The reason comes from the last reported wait; Wait::No means time ran out before the queue
    // emptied.
    switch (m_waitReported) {
    case Wait::Locked:
        why = QStringLiteral("the logbook %1 is in use by another program").arg(file);
        break;
    case Wait::Unwritable:
        why = QStringLiteral("the logbook %1 cannot be written (%2)").arg(file, unwritableReason());
        break;
    case Wait::DiskRefuses:
        why = QStringLiteral("the logbook %1 cannot be written (%2)").arg(file, m_waitError);
        break;
    case Wait::Damaged:
        why = QStringLiteral("the logbook %1 is damaged and cannot be moved aside").arg(file);
        break;
    case Wait::Refused:
        why = QStringLiteral("the logbook %1 does not take them").arg(file);
        break;
    case Wait::No:
        why = QStringLiteral("the logbook %1 did not take them before the program ended").arg(file);
        break;
    }
    const QString what = one ? QStringLiteral("1 reception") : QStringLiteral("%1 receptions").arg(m_waiting.size());
    // Nothing kept: KeptEntriesFile's error says why.
    if (m_kept.file().isEmpty())
        return QStringLiteral("%1 could not be logged: %2. %3 could not be kept for the next start either (%4), and "
                              "%5 listed in the program's log.")
            .arg(what, why, one ? QStringLiteral("It") : QStringLiteral("They"), m_kept.error(),
                 one ? QStringLiteral("is") : QStringLiteral("are"));
    return QStringLiteral("%1 could not be logged: %2. %3 kept in %4 and will be logged at the next start.")
        .arg(what, why, one ? QStringLiteral("It is") : QStringLiteral("They are"), m_kept.file());
}

void LogbookStore::tell(const QString &text) const
{
    // No dialogs during a quit, only the program's log.
    if (m_quitting)
        qCWarning(lcLogbook).noquote() << text;
    else
        dialogLayer().message(nullptr, text);
}

QString LogbookStore::lostFileNotice() const
{
    const QString file = logbookFile();
    const std::optional<FileIdentity> now = identityOf(file);
    // Nothing to compare before a first open; a missing identity now means the file or its folder
    // is gone.
    if (!m_openedFile || now == m_openedFile)
        return {};
    if (!now)
        return QStringLiteral("The logbook %1 was deleted (or its folder removed) while the program was running. A new "
                              "logbook is started there, and receptions are logged in it.")
            .arg(file);
    return QStringLiteral("The logbook %1 was replaced while the program was running. Receptions are now logged in "
                          "the file found there.")
        .arg(file);
}

QString LogbookStore::waitMessage(const WriteOutcome &outcome) const
{
    switch (outcome.wait) {
    case Wait::Locked:
        return kLockedMessage;
    case Wait::Damaged:
        return outcome.error;
    case Wait::Refused:
        return QStringLiteral("The logbook %1 does not take the receptions kept when the program last ended (%2). "
                              "They stay kept in %3 and will be logged as soon as it does.")
            .arg(logbookFile(), outcome.error, m_kept.file());
    case Wait::DiskRefuses:
        return QStringLiteral("The logbook %1 cannot be written (%2). This reception is kept and will be logged as "
                              "soon as the logbook can be written.")
            .arg(logbookFile(), outcome.error);
    // Covers read-only logbooks and any other kind not named above.
    default:
        return QStringLiteral("The logbook %1 cannot be written: %2. This reception is kept and will be logged as "
                              "soon as the logbook can be written.")
            .arg(logbookFile(), unwritableReason());
    }
}

QString LogbookStore::unwritableReason() const
{
    const QString file = logbookFile();
    // The file is checked before its folder: a read-only file in a writable folder gives "the file
    // is read-only".
    if (QFileInfo::exists(file) && !mayWrite(file))
        return QStringLiteral("the file is read-only");
    if (!mayWrite(logbookFolder()))
        return QStringLiteral("its folder is read-only");
    return QStringLiteral("it is read-only");
}

void LogbookStore::deleteLogEntry(int64_t id)
{
    // Rows start at ID 1, and 0 stands for no row, so lower IDs are ignored.
    if (id < 1)
        return;
    const WriteOutcome outcome =
        write(QStringLiteral("DELETE FROM Loggings WHERE ID = ?"), {QVariant::fromValue<qlonglong>(id)});
    if (!outcome.ok) {
        dialogLayer().message(nullptr, kDeleteError + outcome.error);
        return;
    }
    // Never below 0.
    m_numberOfDatabaseRows = std::max<int64_t>(0, m_numberOfDatabaseRows - outcome.rowsChanged);
    // Deleting an ID that no longer exists records no change.
    if (outcome.rowsChanged > 0)
        recordChange(LogbookChange::Kind::Deleted, id);
}

void LogbookStore::recordChange(LogbookChange::Kind kind, int64_t id)
{
    // m_changesAfter stays the revision just before m_changes.front(). For example, with
    // m_changesAfter 10 and three changes (revision 13), changesSince(11) returns the last two.
    ++m_entriesRevision;
    m_changes.push_back({kind, id});
    // Only the newest kKeptChanges changes are kept; dropping the oldest moves m_changesAfter up
    // by one.
    if (m_changes.size() > size_t(kKeptChanges)) {
        m_changes.pop_front();
        ++m_changesAfter;
    }
}

std::optional<std::vector<LogbookChange>> LogbookStore::changesSince(int64_t revision) const
{
    // A revision that is too old, or ahead of the current one, gets nothing, and the reader must
    // relist.
    if (revision < m_changesAfter || revision > m_entriesRevision)
        return std::nullopt;
    return std::vector<LogbookChange>(m_changes.begin() + (revision - m_changesAfter), m_changes.end());
}

void LogbookStore::updateLogEntry(const LogbookRecord *rec)
{
    if (!rec || rec->id < 1)
        return;
    const WriteOutcome outcome =
        write(QStringLiteral("UPDATE Loggings SET Timestamp = ?, TimestampEnd = ?, Freq = ?, Callsign = ?, "
                             "Station = ?, Country = ?, Notes = ? WHERE ID = ?"),
              {storedText(rec->timestamp), storedText(rec->timestampEnd), rec->frequencyKHz, storedText(rec->callsign),
               storedText(rec->station), storedText(rec->country), storedText(rec->notes),
               QVariant::fromValue<qlonglong>(rec->id)});
    if (!outcome.ok)
        dialogLayer().message(nullptr, kWriteError + outcome.error);
}

bool LogbookStore::updateLogField(int64_t id, LogbookField field, const QVariant &value)
{
    if (id < 1)
        return false;
    const WriteOutcome outcome = write(QStringLiteral("UPDATE Loggings SET %1 = ? WHERE ID = ?").arg(columnOf(field)),
                                       {value.typeId() == QMetaType::QString ? storedText(value.toString()) : value,
                                        QVariant::fromValue<qlonglong>(id)});
    if (!outcome.ok)
        dialogLayer().message(nullptr, kWriteError + outcome.error);
    return outcome.ok && outcome.rowsChanged > 0; // an entry deleted meanwhile takes no edit
}

LogbookRecords LogbookStore::logEntriesFrom(int64_t first, int64_t count)
{
    // `first` is a position in ID order, not an ID: first 100 with count 50 returns the 101st to
    // 150th rows.
    return selectRecords(QStringLiteral("SELECT * FROM Loggings ORDER BY ID LIMIT ? OFFSET ?"),
                         {QVariant::fromValue<qlonglong>(count), QVariant::fromValue<qlonglong>(first)});
}

LogbookRecords LogbookStore::logEntriesAfter(int64_t id, int64_t count)
{
    // Pages by ID, so rows deleted before `id` do not shift the page.
    return selectRecords(QStringLiteral("SELECT * FROM Loggings WHERE ID > ? ORDER BY ID LIMIT ?"),
                         {QVariant::fromValue<qlonglong>(id), QVariant::fromValue<qlonglong>(count)});
}

int64_t LogbookStore::countLogEntriesBelow(int64_t id)
{
    QSqlQuery query(m_dbSQL);
    // Gives the position of `id` in ID order: with IDs 1, 2 and 5, the count below 5 is 2.
    if (!runBound(query, QStringLiteral("SELECT COUNT(ID) FROM Loggings WHERE ID < ?"),
                  {QVariant::fromValue<qlonglong>(id)}) ||
        !query.next())
        return 0;
    return query.value(0).toLongLong();
}

LogbookRecords LogbookStore::selectRecords(const QString &statement, const QVariantList &values)
{
    LogbookRecords records;
    QSqlQuery query(m_dbSQL);
    // Forward-only, so Qt keeps no rows for moving back.
    query.setForwardOnly(true);
    if (!runBound(query, statement, values)) {
        // A failed query is logged and returns an empty list, the same as no matches.
        qCWarning(lcLogbook).noquote() << QStringLiteral("Logbook: search failed: %1").arg(query.lastError().text());
        return records;
    }
    while (query.next())
        records.push_back(recordOfRow(query));
    return records;
}

QString LogbookStore::timestampText(const QDateTime &d)
{
    // An invalid time gives the empty text, which stands for no time.
    if (!d.isValid())
        return {};
    const QDate date = d.date();
    const QTime time = d.time();
    const QLatin1Char zero('0');
    // Zero-padded to the form isLogbookTimestamp accepts; minute 5 gives "05", year 987 gives
    // "0987".
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(date.year(), 4, 10, zero)
        .arg(date.month(), 2, 10, zero)
        .arg(date.day(), 2, 10, zero)
        .arg(time.hour(), 2, 10, zero)
        .arg(time.minute(), 2, 10, zero)
        .arg(time.second(), 2, 10, zero);
}

QString LogbookStore::currentTimestampText()
{
    return timestampText(QDateTime::currentDateTimeUtc());
}

} // namespace rv
