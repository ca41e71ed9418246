#pragma once

#include "logbook/DatabaseRecordsClass.h"
#include "logbook/LogbookFields.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <cstdint>
#include <memory>
#include <vector>

namespace rv {

using LogbookRecords = std::vector<std::shared_ptr<DatabaseRecordsClass>>;

// The logbook: one SQLite file with the single table Loggings. The store owns
// its connection, the row count it keeps in memory and whether opening
// failed; it reports failures in message boxes and writes its diagnostics to
// the "rivadur.logbook" category.
class LogbookStore {
public:
    // `dataFolder` holds the logbook's own folder; empty means the user's data folder.
    explicit LogbookStore(QString dataFolder = {});
    ~LogbookStore();
    LogbookStore(const LogbookStore &) = delete;
    LogbookStore &operator=(const LogbookStore &) = delete;

    void DatabaseOpen();
    // Starts over with a new, empty logbook file.
    void DatabaseDelete();
    void DatabaseDeleteLog(int64_t id);
    int64_t DatabaseNumberOfRows();
    void DatabaseAddLog(const QString &callsign, const QString &station, const QString &country,
                        const QString &timestamp, const QString &timestampEnd, double freq, const QString &notes);
    // id -1, empty texts and frequency 0 mean "any".
    LogbookRecords DatabaseSearch(int64_t id, const QString &rangeStart, const QString &rangeEnd,
                                  const QString &callsign, const QString &station, const QString &country, double freq);
    void DatabaseUpdateRecord(const DatabaseRecordsClass *rec);
    // Writes one field of the entry `id` and nothing else; a failure is shown
    // in a message box. True when the entry took the new value.
    bool DatabaseUpdateField(int64_t id, LogbookField field, const QVariant &value);

    // "YYYY-MM-DD HH:MM:SS" of the fields the date shows in its own zone; empty for an invalid date.
    static QString DateToTimestampString(const QDateTime &d);
    static QString CurrentDateToTimestampString();

    QString logbookFolder() const;
    QString logbookFile() const;

    // The rows the logbook holds, as counted at opening and kept up by the
    // store's own writes.
    int64_t numberOfDatabaseRows() const { return m_numberOfDatabaseRows; }
    // Goes up with every entry added or deleted and every opening, so that a
    // reader can tell that the entries changed even when an add and a delete
    // left the row count as it was.
    int64_t entriesRevision() const { return m_entriesRevision; }
    // True when the last opening failed (nothing is logged then).
    bool openFailed() const { return m_gDBError; }
    // The connection (invalid until opened), for readers of the table.
    const QSqlDatabase &connection() const { return m_dbSQL; }

private:
    struct WriteOutcome {
        bool ok = false;
        int rowsChanged = 0;
        QString error;
    };

    bool createLogbook();
    bool connectLogbook();
    bool ensureReadableTable();
    void reportOpenedTables();
    WriteOutcome write(const QString &statement, const QVariantList &values);
    void dropConnection();

    QString m_dataFolder;
    QString m_connectionName;
    QSqlDatabase m_dbSQL;
    int64_t m_numberOfDatabaseRows = 0;
    int64_t m_entriesRevision = 0;
    bool m_gDBError = false;
};

} // namespace rv
