#include "app/IdleInhibitor.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace rv {

IdleInhibitor::IdleInhibitor(const QDBusConnection &bus, const QString &reason, QObject *parent) : QObject(parent)
{
    if (!bus.isConnected())
        return;
    QDBusMessage inhibit = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    inhibit << QStringLiteral("idle") << QStringLiteral("rivadur") << reason << QStringLiteral("block");
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(inhibit), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        QDBusPendingReply<QDBusUnixFileDescriptor> reply = *call;
        if (reply.isValid() && reply.value().isValid()) {
            m_lock = reply.value();
            emit held();
        }
        emit answered();
        call->deleteLater();
    });
}

} // namespace rv
