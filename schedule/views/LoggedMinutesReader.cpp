#include "schedule/views/LoggedMinutesReader.h"

#include "base/Handler.h"
#include "logbook/LogbookStore.h"

namespace rv {

LoggedMinutesReader::LoggedMinutesReader(LogbookStore &store, QObject *parent) : QObject(parent), m_store(store)
{
    m_nextSlice.setInterval(0);
    bindGuarded(&m_nextSlice, &QTimer::timeout, this, handler<&LoggedMinutesReader::readSlice>);
}

void LoggedMinutesReader::start()
{
    m_minutes.clear();
    m_lastId = 0;
    m_nextSlice.start();
}

// A slice that ends short is the last: the logbook's end, or a read that
// failed, whose reason the store has logged.
void LoggedMinutesReader::readSlice()
{
    const LogbookRecords slice = m_store.logEntriesAfter(m_lastId, kSliceEntries);
    GraphicalSchedule::addLoggedMinutes(m_minutes, slice);
    if (!slice.empty())
        m_lastId = slice.back()->id;
    if (slice.size() == size_t(kSliceEntries))
        return;
    m_nextSlice.stop();
    emit finished(m_minutes);
}

} // namespace rv
