// The application object's logbook operations: each one hands over to the logbook store.
#include "app/App.h"

namespace rv {

// The store is created on first use and owned by m_logbook from then on. Each Database method
// below goes through here, so whichever is called first creates it, and all of them share that one
// store.
LogbookStore &App::logbook()
{
    if (!m_logbook)
        m_logbook = std::make_unique<LogbookStore>(*this);
    return *m_logbook;
}

void App::DatabaseOpen()
{
    logbook().DatabaseOpen();
}

void App::DatabaseDelete()
{
    logbook().DatabaseDelete();
}

void App::DatabaseDeleteLog(int64_t id)
{
    logbook().DatabaseDeleteLog(id);
}

int64_t App::DatabaseNumberOfRows()
{
    return logbook().DatabaseNumberOfRows();
}

void App::DatabaseAddLog(const QString &callsign, const QString &station, const QString &country,
                         const QString &timestamp, const QString &timestampEnd, double freq, const QString &notes)
{
    logbook().DatabaseAddLog(callsign, station, country, timestamp, timestampEnd, freq, notes);
}

LogbookRecords App::DatabaseSearch(int64_t id, const QString &rangeStart, const QString &rangeEnd,
                                   const QString &callsign, const QString &station, const QString &country, double freq)
{
    return logbook().DatabaseSearch(id, rangeStart, rangeEnd, callsign, station, country, freq);
}

// Static: it formats without touching the store, so no store is created for it.
QString App::DateToTimestampString(const QDateTime &d)
{
    return LogbookStore::DateToTimestampString(d);
}

QString App::CurrentDateToTimestampString()
{
    return LogbookStore::CurrentDateToTimestampString();
}

void App::DatabaseUpdateRecord(const DatabaseRecordsClass *rec)
{
    logbook().DatabaseUpdateRecord(rec);
}

} // namespace rv
