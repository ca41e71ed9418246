#pragma once

#include "logbook/DatabaseRecordsClass.h"

#include <QDateTime>
#include <QString>
#include <QVariantList>

#include <cstdint>
#include <memory>
#include <vector>

struct AppState;

namespace rv {

using LogbookRecords = std::vector<std::shared_ptr<DatabaseRecordsClass>>;

// The logbook: one SQLite file with the single table Loggings. It works on the
// application's shared state (the connection `dbSQL`, the in-memory row count
// `numberOfDatabaseRows` and the open failure flag `gDBError`), reports
// failures in message boxes and writes its diagnostics to the program's sink.
class LogbookStore {
public:
    // `dataFolder` holds the logbook's own folder; empty means the user's data folder.
    explicit LogbookStore(AppState &state, QString dataFolder = {});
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

    // "YYYY-MM-DD HH:MM:SS" of the fields the date shows in its own zone; empty for an invalid date.
    static QString DateToTimestampString(const QDateTime &d);
    static QString CurrentDateToTimestampString();

    QString logbookFolder() const;
    QString logbookFile() const;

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

    AppState &m_state;
    QString m_dataFolder;
    QString m_connectionName;
};

} // namespace rv
