#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>

namespace rv {

// Keeps the system from idling into sleep while the program runs: an "idle"
// inhibitor lock of systemd-logind, taken over D-Bus and held until this
// object (and with it the process) ends. Asking does not block start-up; where
// there is no bus or no logind nothing happens and nothing is reported.
class IdleInhibitor : public QObject {
    Q_OBJECT
public:
    IdleInhibitor(const QDBusConnection &bus, const QString &reason, QObject *parent = nullptr);

    // True once logind has handed over the lock.
    bool isHeld() const { return m_lock.isValid(); }

signals:
    void held();
    // Logind (or the bus, for want of logind) has answered the request, whether or not it handed over the lock.
    void answered();

private:
    QDBusUnixFileDescriptor m_lock; // logind keeps the inhibitor while this descriptor is open
};

} // namespace rv
