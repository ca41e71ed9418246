#pragma once

#include "base/UtcClock.h"
#include "logbook/KeptEntriesFile.h"
#include "logbook/LogbookFields.h"
#include "logbook/LogbookFiles.h"
#include "logbook/LogbookRecord.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantList>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace rv {

using LogbookRecords = std::vector<std::shared_ptr<LogbookRecord>>;

// A count of entries that takes all there are.
inline constexpr int64_t kAllEntries = -1;

// An entry the store added to the logbook or deleted from it.
struct LogbookChange {
    enum class Kind { Added, Deleted };
    Kind kind;
    int64_t id;

    bool operator==(const LogbookChange &) const = default;
};

// The logbook: one SQLite file with the single table Loggings. The store owns
// its connection, the row count it keeps in memory and whether opening
// failed; it reports failures in message boxes and writes its diagnostics to
// the "rivadur.logbook" category.
//
// Another program may hold the file locked: the store waits only a moment
// for it (kBusyWaitMs), never seconds. A new entry that meets a locked (or
// not yet opened) logbook, or one that cannot be written (a read-only file or
// folder, a full or failing disk), is kept in order and written, with the open tried again, at the
// next entry and every kRetryMs until the logbook takes it; the user is told
// once per such spell. Entries that wait are kept in a small file as well
// (beside the logbook, or in the program's data folder when the logbook's
// folder cannot take it), so that neither a quit nor a crash loses them: the
// next opening writes them into the logbook, and the file goes once they are
// all written. A logbook file deleted (or its folder removed, or the file
// replaced) while the program runs is opened again, made anew when missing,
// before the next entry is written, and the user is told. A damaged logbook
// file (not a database, or a broken one) is never written over or deleted:
// it is moved aside under a name that says so and a new logbook is started
// in its place, and the user is told where the old one is. An entry that
// fails for any other reason is reported and dropped (one kept from the last
// run waits instead).
class LogbookStore {
public:
    static constexpr int kBusyWaitMs = 200;
    static constexpr int kRetryMs = 2000;
    // How long the last try at quit may spend writing waiting entries.
    static constexpr int kQuitWriteMs = 2000;
    // How many of the latest changes changesSince() can answer with.
    static constexpr int kKeptChanges = 1000;

    // `dataFolder` holds the logbook's own folder; empty means the user's data folder.
    explicit LogbookStore(QString dataFolder = {});
    ~LogbookStore();
    LogbookStore(const LogbookStore &) = delete;
    LogbookStore &operator=(const LogbookStore &) = delete;

    void openLogbookStore();
    // Starts over with a new, empty logbook file.
    void startEmptyLogbook();
    void deleteLogEntry(int64_t id);
    int64_t countLogEntries();
    void addLogEntry(const QString &callsign, const QString &station, const QString &country, const QString &timestamp,
                     const QString &timestampEnd, double freq, const QString &notes);
    void updateLogEntry(const LogbookRecord *rec);
    // Writes one field of the entry `id` and nothing else; a failure is shown
    // in a message box. True when the entry took the new value.
    bool updateLogField(int64_t id, LogbookField field, const QVariant &value);

    // "YYYY-MM-DD HH:MM:SS" of the fields the date shows in its own zone; empty for an invalid date.
    static QString timestampText(const QDateTime &d);
    static QString currentTimestampText();

    QString logbookFolder() const;
    QString logbookFile() const;
    // The places of the file that keeps waiting entries, in the order they
    // are tried: beside the logbook, then in the program's data folder.
    QStringList keptEntriesPlaces() const;
    // The file that holds the waiting entries now; empty when none wait, or
    // when they could not be kept.
    QString keptEntriesFile() const { return m_kept.file(); }

    // For the quit: one last try, for at most kQuitWriteMs, to write the
    // waiting entries, telling nothing in boxes. What still waits stays kept
    // for the next start. Answers, in words for the user, what became of the
    // entries that could not be logged (also written to the log), or nothing
    // when none waited.
    QString keepWaitingEntriesForQuit();

    // The clock that names a damaged logbook moved aside.
    void setClock(UtcClock clock) { m_clock = std::move(clock); }

    // The rows the logbook holds, as counted at opening and kept up by the
    // store's own writes.
    int64_t numberOfDatabaseRows() const { return m_numberOfDatabaseRows; }
    // Goes up with every entry added or deleted and every opening that finds
    // another file or another count, so that a reader can tell that the
    // entries changed even when an add and a delete left the row count as it
    // was.
    int64_t entriesRevision() const { return m_entriesRevision; }
    // The entries added and deleted since entriesRevision() was `revision`,
    // oldest first; nothing when the store does not know them all (the
    // logbook was opened again since, or more changes came between than it
    // keeps), and a reader must read the whole logbook again.
    std::optional<std::vector<LogbookChange>> changesSince(int64_t revision) const;
    // The entries in the order of their IDs, `count` of them from the
    // `first`-th (counted from 0), or all from there with kAllEntries; fewer
    // at the end of the logbook.
    LogbookRecords logEntriesFrom(int64_t first, int64_t count);
    // The next `count` entries with IDs above `id`, in the order of their IDs.
    LogbookRecords logEntriesAfter(int64_t id, int64_t count);
    // How many entries have an ID below `id`: the place of the entry `id`
    // in the order of the IDs.
    int64_t countLogEntriesBelow(int64_t id);
    // True when the last opening failed (entries wait for the next one then).
    bool openFailed() const { return m_gDBError; }
    // Entries kept for a logbook that is locked or not open.
    int64_t waitingEntries() const { return int64_t(m_waiting.size()); }
    // The connection (invalid until opened), for readers of the table.
    const QSqlDatabase &connection() const { return m_dbSQL; }

private:
    // Why an entry waits instead of being written: the logbook is locked, is
    // read-only, its disk refuses the write (full, or failing), it is damaged
    // (and cannot be moved aside yet), or it does not take an entry kept from
    // the last run.
    enum class Wait { No, Locked, Unwritable, DiskRefuses, Damaged, Refused };
    struct WriteOutcome {
        bool ok = false;
        int rowsChanged = 0;
        QString error;
        Wait wait = Wait::No;
        int64_t insertedId = 0;
        QString notice; // what the user is told of the logbook file, whatever the outcome

        static WriteOutcome success(int rowsChanged = 0, int64_t insertedId = 0)
        {
            return {true, rowsChanged, {}, Wait::No, insertedId, {}};
        }
        static WriteOutcome failure(QString error, Wait wait = Wait::No)
        {
            return {false, 0, std::move(error), wait, 0, {}};
        }
        static WriteOutcome failure(const QSqlError &error);
    };
    // The file a connection has open, to notice when it is no longer the logbook's.
    struct FileIdentity {
        uint64_t device = 0;
        uint64_t inode = 0;
        bool operator==(const FileIdentity &) const = default;
    };
    static Wait waitOf(const QSqlError &error);
    static std::optional<FileIdentity> identityOf(const QString &path);
    // Opens the file (making it first when missing); the message a failure
    // is reported with, empty on success.
    WriteOutcome openLogbook();
    // Moves the damaged logbook file aside and opens a new one in its place.
    WriteOutcome replaceDamagedLogbook(const QString &damage);
    WriteOutcome createLogbook();
    WriteOutcome connectLogbook();
    void reportOpenedTables();
    WriteOutcome write(const QString &statement, const QVariantList &values);
    WriteOutcome add(const LogbookEntry &entry);
    // Writes the waiting entries in order, opening the logbook again first
    // when the last opening failed or the file open is no longer the logbook;
    // entries not tried by the deadline go on waiting.
    void writeWaitingEntries(QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));
    // Writes the first waiting entry; `notice` tells what became of the logbook file.
    WriteOutcome writeFirstWaiting(QString &notice);
    // Takes the first waiting entry off, written (`logged`) or dropped.
    void takeFirstWaiting(bool logged);
    // Adds the entries kept at the last quit in front of the waiting ones, once.
    void takeUpKeptEntries();
    // What the user is told when entries start to wait for that reason.
    QString waitMessage(const WriteOutcome &outcome) const;
    QString unwritableReason() const;
    QString quitMessage() const;
    // A message box, or only the log while quitting.
    void tell(const QString &text) const;
    // Empty while the connection has the logbook's file open, else what became of it.
    QString lostFileNotice() const;
    void dropConnection();
    void recordChange(LogbookChange::Kind kind, int64_t id);
    LogbookRecords selectRecords(const QString &statement, const QVariantList &values);

    QString m_dataFolder;
    QString m_connectionName;
    QSqlDatabase m_dbSQL;
    int64_t m_numberOfDatabaseRows = 0;
    int64_t m_entriesRevision = 0;
    // The latest changes, each of which raised the revision by one, and the
    // revision before the first of them.
    std::deque<LogbookChange> m_changes;
    int64_t m_changesAfter = 0;
    bool m_gDBError = false;
    bool m_reopenBeforeWriting = false; // the connection cannot write; a new one may
    std::optional<FileIdentity> m_openedFile;
    LogbookEntries m_waiting;
    Wait m_waitReported = Wait::No; // the user knows that entries wait for this
    QString m_waitError;            // and the database's words for it
    QTimer m_retry;
    // The waiting entries on disk.
    KeptEntriesFile m_kept{[this] { return keptEntriesPlaces(); }};
    bool m_keptLoaded = false; // the last run's kept entries were taken up
    // The first waiting entries came from the last run; how many of them were logged.
    int64_t m_fromLastRun = 0;
    int64_t m_loggedFromLastRun = 0;
    bool m_quitting = false;
    UtcClock m_clock = systemUtcClock();
};

} // namespace rv
