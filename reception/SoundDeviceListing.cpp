#include "reception/SoundDeviceListing.h"

#include "base/Log.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <limits>

namespace rv {

namespace {

// The listings' threads: a thread a listing, which ends with it, however
// many a sound system holds. Never destroyed, since a pool's end waits for
// its threads, and a listing held to the end of the process never ends.
QThreadPool &listingThreads()
{
    static QThreadPool *const threads = [] {
        auto *pool = new QThreadPool;
        pool->setExpiryTimeout(0);
        pool->setMaxThreadCount(std::numeric_limits<int>::max());
        return pool;
    }();
    return *threads;
}

} // namespace

SoundDeviceListing::SoundDeviceListing(int timeLimitMs, QObject *parent) : QObject(parent)
{
    m_limit.setSingleShot(true);
    m_limit.setInterval(timeLimitMs);
    connect(&m_limit, &QTimer::timeout, this, [this] {
        qCWarning(lcReception).noquote() << overdueText(m_limit.interval());
        emit overdue();
    });
    connect(&m_listing, &QFutureWatcher<SoundDeviceList>::finished, this, [this] {
        m_limit.stop();
        m_underWay = false;
        emit listed(m_listing.result());
    });
}

bool SoundDeviceListing::start(const SoundDeviceCalls &calls)
{
    if (m_underWay)
        return false;
    m_underWay = true;
    m_limit.start();
    m_listing.setFuture(QtConcurrent::run(&listingThreads(), [calls] { return SoundInputs::list(calls); }));
    return true;
}

bool SoundDeviceListing::letListingsEnd(int ms)
{
    return listingThreads().waitForDone(ms);
}

QString SoundDeviceListing::overdueText(int timeLimitMs)
{
    return QStringLiteral("The sound system has not listed its sound devices within %1 seconds, so no sound device "
                          "can be chosen yet. The streaming inputs and recorded audio files can be used meanwhile; "
                          "the devices are added to the input list once the sound system answers.")
        .arg((timeLimitMs + 999) / 1000);
}

} // namespace rv
