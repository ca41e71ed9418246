/*
 * Sends one Notify call to the freedesktop notification service on the bus given at construction,
 * without waiting for the reply. deliverNotification checks the connection first and builds the
 * arguments in the order Notify takes them. A watcher logs any error reply and then deletes
 * itself. body joins the subtitle and text into the escaped two-line body.
 */
#include "app/DesktopNotifier.h"

#include "base/Log.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QStringList>
#include <QVariantMap>

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
constexpr int kReplyTimeoutMs = 5000;
// -1 leaves the display time to the server.
constexpr int kServerDecidesExpiry = -1;
} // namespace

const QString DesktopNotifier::kSoundName = QStringLiteral("message-new-instant");

DesktopNotifier::DesktopNotifier(const QDBusConnection &bus, QObject *parent) : QObject(parent), m_bus(bus) { }

void DesktopNotifier::deliverNotification(const QString &title, const QString &subtitle, const QString &text)
{
    if (!m_bus.isConnected()) {
        qCDebug(rv::lcApp) << "Notification not posted: no session bus";
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    // The desktop ties the notification to the program by its desktop entry,
    // whose name is the program's icon's name too.
    const QString desktopEntry = QGuiApplication::desktopFileName();
    const QVariantMap hints{{QStringLiteral("sound-name"), kSoundName},
                            {QStringLiteral("desktop-entry"), desktopEntry}};
    // Argument order: application name, replaced id 0 (a new notification), icon as the desktop
    // entry name, summary, body, no actions, hints, expiry.
    call << QCoreApplication::applicationName() << uint(0) << desktopEntry << title << body(subtitle, text)
         << QStringList() << hints << kServerDecidesExpiry;
    // Asynchronous, so a service that never answers cannot hold up the program.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kReplyTimeoutMs), this);
    // The watcher is parented to this, and the reply ends within kReplyTimeoutMs either way.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [](QDBusPendingCallWatcher *finished) {
        const QDBusPendingReply<uint> reply = *finished;
        if (reply.isError())
            qCDebug(rv::lcApp).noquote() << QStringLiteral("Notification not posted: %1").arg(reply.error().message());
        finished->deleteLater();
    });
}

QString DesktopNotifier::body(const QString &subtitle, const QString &text)
{
    // Example: subtitle "A<B" and text "x" give "A&lt;B\nx"; escaping after the join leaves the
    // newline as it is.
    return (subtitle + QLatin1Char('\n') + text).toHtmlEscaped();
}
