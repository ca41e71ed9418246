#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <optional>

class QDBusMessage;
class QDBusPendingCallWatcher;

namespace rv {

// Keeps the computer from suspending or idling into sleep while the program
// runs. It asks the desktop first and goes down the line until someone holds
// the request:
//  1. the desktop portal's Inhibit (suspend and idle) on the session bus;
//  2. the freedesktop screen saver and power management inhibitors of the
//     session, whichever of them answer;
//  3. an "idle" lock of systemd-logind on the system bus.
// Asking does not block start-up; a service that has not answered within
// the answer wait is passed over for the next one (it lets go of a hold it
// took late once the program leaves the bus); where nobody answers nothing
// happens and nothing is reported. release() (and the end of the object) gives back what
// is held without waiting for any answer, so that a desktop slow to answer
// never holds up the quit (the services also let go of a hold once the
// program has left the bus); a hold that arrives after release() is given
// back as it comes.
class IdleInhibitor : public QObject {
    Q_OBJECT
public:
    enum class Holder { Nobody, Portal, SessionInhibitors, Logind };
    Q_ENUM(Holder)

    static constexpr std::chrono::milliseconds kAnswerWait{3000};

    IdleInhibitor(const QDBusConnection &sessionBus, const QDBusConnection &systemBus, const QString &reason,
                  std::chrono::milliseconds answerWait = kAnswerWait, QObject *parent = nullptr);
    ~IdleInhibitor() override;

    Holder holder() const { return m_holder; }
    bool isHeld() const { return m_holder != Holder::Nobody; }
    // True once the asking has ended, whether or not someone holds the request.
    bool hasAnswered() const { return m_answered; }

    void release();

    // The portal's flags: suspend (4) and idle (8).
    static constexpr uint kPortalSuspendAndIdle = 4 | 8;

signals:
    // The asking has ended, with or without a hold.
    void answered();

private slots:
    void portalResponse(uint response, const QVariantMap &results);

private:
    void askPortal();
    void askSessionInhibitors();
    void askLogind();
    void sessionInhibitorAnswered();
    void settle(Holder holder);
    // Calls without waiting; `answer` gets the reply, or an error once the answer wait is over.
    void ask(const QDBusConnection &bus, const QDBusMessage &call,
             void (IdleInhibitor::*answer)(QDBusPendingCallWatcher *));
    void portalAnswered(QDBusPendingCallWatcher *call);
    void screenSaverAnswered(QDBusPendingCallWatcher *call);
    void powerManagementAnswered(QDBusPendingCallWatcher *call);
    void logindAnswered(QDBusPendingCallWatcher *call);
    void closePortalRequest();
    void sendPortalClose(const QString &request);
    void uninhibit(const QString &service, const QString &path, const QString &interface, std::optional<uint> &cookie);

    QDBusConnection m_sessionBus;
    QDBusConnection m_systemBus;
    QString m_reason;
    std::chrono::milliseconds m_answerWait;
    Holder m_holder = Holder::Nobody;
    bool m_answered = false;
    bool m_released = false;
    QString m_expectedPortalRequest;
    QString m_portalRequest; // the portal keeps the inhibition until this request is closed
    bool m_portalRefused = false;
    int m_sessionAnswersOwed = 0;
    std::optional<uint> m_screenSaverCookie;
    std::optional<uint> m_powerManagementCookie;
    QDBusUnixFileDescriptor m_logindLock; // logind keeps the lock while this descriptor is open
};

} // namespace rv
