#include "reception/SoundDeviceListing.h"

#include "base/Log.h"

#include <QMetaObject>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace rv {

namespace {
std::atomic<int> listingsUnderWay{0};
} // namespace

// Where a listing's thread leaves its list: the object that waits for it,
// while it does.
struct SoundDeviceListing::Mailbox {
    std::mutex mutex;
    SoundDeviceListing *owner = nullptr;
};

SoundDeviceListing::SoundDeviceListing(int timeLimitMs, QObject *parent)
    : QObject(parent), m_mailbox(std::make_shared<Mailbox>())
{
    m_mailbox->owner = this;
    m_limit.setSingleShot(true);
    m_limit.setInterval(timeLimitMs);
    connect(&m_limit, &QTimer::timeout, this, [this] {
        qCWarning(lcReception).noquote() << overdueText(m_limit.interval());
        emit overdue();
    });
}

SoundDeviceListing::~SoundDeviceListing()
{
    const std::lock_guard<std::mutex> lock(m_mailbox->mutex);
    m_mailbox->owner = nullptr;
}

bool SoundDeviceListing::start(const SoundDeviceCalls &calls)
{
    if (m_underWay)
        return false;
    m_underWay = true;
    m_limit.start();
    ++listingsUnderWay;
    std::thread([calls, mailbox = m_mailbox] {
        const SoundDeviceList list = SoundInputs::list(calls);
        {
            const std::lock_guard<std::mutex> lock(mailbox->mutex);
            if (SoundDeviceListing *owner = mailbox->owner)
                QMetaObject::invokeMethod(
                    owner, [owner, list] { owner->take(list); }, Qt::QueuedConnection);
        }
        --listingsUnderWay;
    }).detach();
    return true;
}

void SoundDeviceListing::take(const SoundDeviceList &list)
{
    m_limit.stop();
    m_underWay = false;
    emit listed(list);
}

bool SoundDeviceListing::letListingsEnd(int ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (listingsUnderWay > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return listingsUnderWay == 0;
}

QString SoundDeviceListing::overdueText(int timeLimitMs)
{
    return QStringLiteral("The sound system has not listed its sound devices within %1 seconds, so no sound device "
                          "can be chosen yet. The streaming inputs and recorded audio files can be used meanwhile; "
                          "the devices are added to the input list once the sound system answers.")
        .arg((timeLimitMs + 999) / 1000);
}

} // namespace rv
