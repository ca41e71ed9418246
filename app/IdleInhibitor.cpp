/*
 * Takes a sleep inhibition from the first of three services that grants it, asking each without
 * blocking. The constructor starts with askPortal. A portal call that fails or is refused moves on
 * to askSessionInhibitors, which asks the screen saver and power management together and waits for
 * both replies. If neither gives a cookie, askLogind follows, and settle records the holder and
 * emits answered. m_released, set by release, is checked as each reply comes, so a hold arriving
 * later is given back or not kept.
 */
#include "app/IdleInhibitor.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace rv {

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalRequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString kScreenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kPowerManagementService = QStringLiteral("org.freedesktop.PowerManagement");
const QString kPowerManagementPath = QStringLiteral("/org/freedesktop/PowerManagement/Inhibit");
const QString kPowerManagementInterface = QStringLiteral("org.freedesktop.PowerManagement.Inhibit");
const QString kApplicationName = QStringLiteral("rivadur");

// The request object the portal makes for a call with this token, known
// before the call so that its answer cannot pass unheard.
QString portalRequestPath(const QDBusConnection &bus, const QString &token)
{
    // Example: base service ":1.42" gives "1_42" and the path
    // "/org/freedesktop/portal/desktop/request/1_42/rivadur_inhibit1".
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("%1/request/%2/%3").arg(kPortalPath, sender, token);
}

QString nextPortalToken()
{
    // The counter keeps each token distinct within the process, so two asks never share a request
    // path.
    static int requests = 0;
    return QStringLiteral("rivadur_inhibit%1").arg(++requests);
}

} // namespace

IdleInhibitor::IdleInhibitor(const QDBusConnection &sessionBus, const QDBusConnection &systemBus, const QString &reason,
                             std::chrono::milliseconds answerWait, QObject *parent)
    : QObject(parent), m_sessionBus(sessionBus), m_systemBus(systemBus), m_reason(reason), m_answerWait(answerWait)
{
    askPortal();
}

IdleInhibitor::~IdleInhibitor()
{
    release();
}

void IdleInhibitor::release()
{
    // Set first, so replies still in flight give back what they bring.
    m_released = true;
    closePortalRequest();
    uninhibit(kScreenSaverService, kScreenSaverPath, kScreenSaverService, m_screenSaverCookie);
    uninhibit(kPowerManagementService, kPowerManagementPath, kPowerManagementInterface, m_powerManagementCookie);
    // Replacing the descriptor with an empty one drops the held copy, and with it logind's lock.
    m_logindLock = QDBusUnixFileDescriptor();
    m_holder = Holder::Nobody;
}

void IdleInhibitor::ask(const QDBusConnection &bus, const QDBusMessage &call,
                        void (IdleInhibitor::*answer)(QDBusPendingCallWatcher *))
{
    // When the wait runs out, the reply handler gets a NoReply error.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, int(m_answerWait.count())), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, answer](QDBusPendingCallWatcher *finished) {
        // deleteLater only schedules the deletion, so the watcher stays valid for the handler.
        finished->deleteLater();
        (this->*answer)(finished);
    });
}

void IdleInhibitor::settle(Holder holder)
{
    m_holder = holder;
    m_answered = true;
    // Can run again after a portal refusal has reset m_answered, so answered may be emitted more
    // than once.
    emit answered();
}

void IdleInhibitor::askPortal()
{
    // Without a session bus both session services are skipped as well.
    if (!m_sessionBus.isConnected()) {
        askLogind();
        return;
    }
    const QString token = nextPortalToken();
    m_expectedPortalRequest = portalRequestPath(m_sessionBus, token);
    // Subscribing before the call means a refusal sent right after the reply is not missed.
    m_sessionBus.connect(kPortalService, m_expectedPortalRequest, kPortalRequestInterface, QStringLiteral("Response"),
                         this, SLOT(portalResponse(uint, QVariantMap)));
    QDBusMessage inhibit = QDBusMessage::createMethodCall(
        kPortalService, kPortalPath, QStringLiteral("org.freedesktop.portal.Inhibit"), QStringLiteral("Inhibit"));
    const QVariantMap options{{QStringLiteral("reason"), m_reason}, {QStringLiteral("handle_token"), token}};
    // The empty string is the window identifier argument.
    inhibit << QString() << kPortalSuspendAndIdle << options;
    ask(m_sessionBus, inhibit, &IdleInhibitor::portalAnswered);
}

void IdleInhibitor::portalAnswered(QDBusPendingCallWatcher *call)
{
    QDBusPendingReply<QDBusObjectPath> reply = *call;
    // m_portalRefused covers a refusing Response that came before this reply.
    if (!reply.isValid() || m_portalRefused) {
        // A portal that did not answer in time may still take the inhibition
        // when it comes round to the call: the close, sent after it, gives it
        // back then.
        if (reply.error().type() == QDBusError::NoReply)
            sendPortalClose(m_expectedPortalRequest);
        if (!m_released)
            askSessionInhibitors();
        return;
    }
    m_portalRequest = reply.value().path();
    if (m_portalRequest != m_expectedPortalRequest) {
        // An older portal names the request itself.
        m_sessionBus.connect(kPortalService, m_portalRequest, kPortalRequestInterface, QStringLiteral("Response"), this,
                             SLOT(portalResponse(uint, QVariantMap)));
    }
    // Released meanwhile: the new hold is closed at once instead of settled.
    if (m_released) {
        closePortalRequest();
        return;
    }
    settle(Holder::Portal);
}

// The portal answers an inhibition only when it could not take it, which may
// be after it handed over the request.
void IdleInhibitor::portalResponse(uint response, const QVariantMap &)
{
    // Response 0 is success; only the first refusal is acted on.
    if (response == 0 || m_portalRefused)
        return;
    m_portalRefused = true;
    // A refusal before the reply leaves the fallback to portalAnswered, which sees
    // m_portalRefused.
    if (m_portalRequest.isEmpty())
        return; // the call's own answer goes on from here
    m_portalRequest.clear();
    // A portal hold already settled is withdrawn; hasAnswered reads false until the fallback
    // settles.
    m_holder = Holder::Nobody;
    m_answered = false;
    if (!m_released)
        askSessionInhibitors();
}

void IdleInhibitor::closePortalRequest()
{
    if (m_portalRequest.isEmpty())
        return;
    sendPortalClose(m_portalRequest);
    m_portalRequest.clear();
}

void IdleInhibitor::sendPortalClose(const QString &request)
{
    m_sessionBus.send(
        QDBusMessage::createMethodCall(kPortalService, request, kPortalRequestInterface, QStringLiteral("Close")));
}

void IdleInhibitor::askSessionInhibitors()
{
    // Both calls go out together; sessionInhibitorAnswered decides only when the count reaches
    // zero, whether the replies succeeded or failed.
    m_sessionAnswersOwed = 2;
    QDBusMessage screenSaver = QDBusMessage::createMethodCall(kScreenSaverService, kScreenSaverPath,
                                                              kScreenSaverService, QStringLiteral("Inhibit"));
    screenSaver << kApplicationName << m_reason;
    ask(m_sessionBus, screenSaver, &IdleInhibitor::screenSaverAnswered);
    QDBusMessage power = QDBusMessage::createMethodCall(kPowerManagementService, kPowerManagementPath,
                                                        kPowerManagementInterface, QStringLiteral("Inhibit"));
    power << kApplicationName << m_reason;
    ask(m_sessionBus, power, &IdleInhibitor::powerManagementAnswered);
}

void IdleInhibitor::screenSaverAnswered(QDBusPendingCallWatcher *call)
{
    QDBusPendingReply<uint> reply = *call;
    if (reply.isValid())
        m_screenSaverCookie = reply.value();
    sessionInhibitorAnswered();
}

void IdleInhibitor::powerManagementAnswered(QDBusPendingCallWatcher *call)
{
    QDBusPendingReply<uint> reply = *call;
    if (reply.isValid())
        m_powerManagementCookie = reply.value();
    sessionInhibitorAnswered();
}

void IdleInhibitor::sessionInhibitorAnswered()
{
    // Example: the screen saver returns a cookie and power management fails; the first reply
    // leaves 1, the second reaches 0 and settles SessionInhibitors.
    if (--m_sessionAnswersOwed > 0)
        return;
    if (m_released) {
        // Released while waiting: calling release again gives back cookies that arrived late.
        release();
        return;
    }
    if (m_screenSaverCookie || m_powerManagementCookie)
        settle(Holder::SessionInhibitors);
    else
        askLogind();
}

void IdleInhibitor::uninhibit(const QString &service, const QString &path, const QString &interface,
                              std::optional<uint> &cookie)
{
    if (!cookie)
        return;
    QDBusMessage uninhibit = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("UnInhibit"));
    uninhibit << *cookie;
    // Cleared before sending, so a second release sends nothing for this cookie.
    cookie.reset();
    m_sessionBus.send(uninhibit);
}

void IdleInhibitor::askLogind()
{
    if (!m_systemBus.isConnected()) {
        // No service is left to ask, so asking ends with no hold.
        settle(Holder::Nobody);
        return;
    }
    QDBusMessage inhibit = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    // logind's Inhibit takes what, who, why and mode; "block" holds the idle action off for as
    // long as the descriptor stays open.
    inhibit << QStringLiteral("idle") << kApplicationName << m_reason << QStringLiteral("block");
    ask(m_systemBus, inhibit, &IdleInhibitor::logindAnswered);
}

void IdleInhibitor::logindAnswered(QDBusPendingCallWatcher *call)
{
    QDBusPendingReply<QDBusUnixFileDescriptor> reply = *call;
    // A descriptor that arrives after release is not stored.
    const bool held = reply.isValid() && reply.value().isValid() && !m_released;
    if (held)
        m_logindLock = reply.value();
    settle(held ? Holder::Logind : Holder::Nobody);
}

} // namespace rv
