#pragma once

#include "reception/EngineClient.h"
#include "reception/SoundInputs.h"

#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

namespace rv {

// Lists the engine's sound devices on a thread of its own: the sound system
// may take seconds to answer, or never answer (a sound server that holds its
// connections, a lock another program left behind), and the user-interface
// thread must not wait for it. One listing at a time; its list comes back as
// `listed` on this object's thread, and `overdue` once the time limit has
// passed without it (a list that comes later still comes as `listed`). A
// listing that never ends keeps its thread, which the process leaves behind
// when it ends.
class SoundDeviceListing : public QObject {
    Q_OBJECT
public:
    static constexpr int kTimeLimitMs = 15000;

    // A listing under way when the object goes is abandoned: its list goes nowhere.
    explicit SoundDeviceListing(int timeLimitMs = kTimeLimitMs, QObject *parent = nullptr);

    // Begins a listing through `calls`, unless one is under way; answers
    // whether it began.
    bool start(const SoundDeviceCalls &calls);
    bool underWay() const { return m_underWay; }

    static QString overdueText(int timeLimitMs = kTimeLimitMs);

    // Waits up to `ms` for the listings of the process still under way to
    // end: the process must not end while a sound system loads or unloads
    // its plug-ins. False when one has not ended (a sound system that does
    // not answer holds it).
    static bool letListingsEnd(int ms);

signals:
    void listed(const rv::SoundDeviceList &list);
    void overdue();

private:
    QFutureWatcher<SoundDeviceList> m_listing;
    QTimer m_limit;
    bool m_underWay = false;
};

} // namespace rv
