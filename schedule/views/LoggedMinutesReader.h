#pragma once

#include "schedule/views/GraphicalSchedule.h"

#include <QObject>
#include <QTimer>

#include <cstdint>

namespace rv {

class LogbookStore;

// Reads the minutes the whole logbook covers a slice of entries at a time,
// each slice between two turns of the event loop, so that a logbook of years
// never holds the window that waits for them.
class LoggedMinutesReader : public QObject {
    Q_OBJECT
public:
    static constexpr int kSliceEntries = 2000;

    explicit LoggedMinutesReader(LogbookStore &store, QObject *parent = nullptr);

    // Reads from the first entry on, abandoning a read under way.
    void start();
    bool reading() const { return m_nextSlice.isActive(); }

signals:
    // The read reached the last entry.
    void finished(const rv::LoggedMinutes &minutes);

private:
    void readSlice();

    LogbookStore &m_store;
    LoggedMinutes m_minutes;
    int64_t m_lastId = 0;
    QTimer m_nextSlice;
};

} // namespace rv
