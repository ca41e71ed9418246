// What the benchmarks measure: the memory the process holds, and how long
// the calling thread's event loop is held at most.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace bench {

// Kilobytes of a field of /proc/self/status ("VmRSS", "VmHWM").
inline long statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field)) + 1).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// Starts a new peak: the resident set's high-water mark falls back to the current size.
inline void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// The memory the process took at its peak since `beforeKb` (a "VmRSS:" reading
// taken after resetPeak()), in MiB.
inline double extraMiBSince(long beforeKb)
{
    return double(statusKb("VmHWM:") - beforeKb) / 1024.0;
}

// Measures the event loop of the calling thread: a 5 ms timer notes the
// longest gap between its ticks, which is the longest time the loop was held
// (plus up to the timer's own 5 ms). On a busy machine the gaps also hold the
// time the thread waited for a processor.
class EventLoopGapProbe {
public:
    EventLoopGapProbe()
    {
        m_sinceTick.start();
        QObject::connect(&m_ticks, &QTimer::timeout, [this] { note(); });
        m_ticks.start(5);
    }
    // The longest gap so far, the one still open included.
    double longestMs()
    {
        note();
        return m_longestMs;
    }

private:
    void note()
    {
        m_longestMs = std::max(m_longestMs, double(m_sinceTick.nsecsElapsed()) / 1e6);
        m_sinceTick.restart();
    }

    QTimer m_ticks;
    QElapsedTimer m_sinceTick;
    double m_longestMs = 0;
};

// How long `work` takes on the calling thread, in milliseconds.
inline double millisecondsOf(const std::function<void()> &work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return double(clock.nsecsElapsed()) / 1e6;
}

// Runs the event loop until `done` holds (checked every 10 ms) or `timeoutMs` passed.
inline bool runEventsUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done() || clock.elapsed() > timeoutMs)
            loop.quit();
    });
    check.start(10);
    if (!done())
        loop.exec();
    return done();
}

// What one piece of work on the user-interface thread cost.
struct UiFigures {
    double workMs = 0;         // the call itself
    double settledMs = 0;      // from the call until `settled` held
    double longestStallMs = 0; // of the event loop, from the call until settled and `afterMs` more
    double extraMiB = 0;       // peak memory beyond what the process held before
};

// Runs `work` from the event loop, then lets the loop run until `settled`
// holds and `afterMs` more have passed (painting and deferred work included).
inline UiFigures measureOnUiThread(const std::function<void()> &work, const std::function<bool()> &settled,
                                   int afterMs = 300, int timeoutMs = 60000)
{
    UiFigures figures;
    resetPeak();
    const long before = statusKb("VmRSS:");
    EventLoopGapProbe probe;
    QElapsedTimer clock;
    bool done = false;
    QTimer::singleShot(0, [&] {
        clock.start();
        work();
        figures.workMs = double(clock.nsecsElapsed()) / 1e6;
        done = true;
    });
    runEventsUntil([&] { return done && settled(); }, timeoutMs);
    figures.settledMs = double(clock.nsecsElapsed()) / 1e6;
    runEventsUntil([&] { return double(clock.nsecsElapsed()) / 1e6 >= figures.settledMs + afterMs; }, afterMs + 1000);
    figures.longestStallMs = probe.longestMs();
    figures.extraMiB = extraMiBSince(before);
    return figures;
}

} // namespace bench
