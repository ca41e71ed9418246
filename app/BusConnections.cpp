#include "app/BusConnections.h"

#include "base/Log.h"

#include <QByteArray>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTimer>
#include <QUrl>

#include <utility>

#include <unistd.h>

namespace rv {

namespace {

// Names of connections never made: Qt answers them as disconnected.
const QString kNoSessionBus = QStringLiteral("rivadur-no-session-bus");
const QString kNoSystemBus = QStringLiteral("rivadur-no-system-bus");

// The first line of the handshake: the credentials byte, then the user's
// number in hexadecimal digits of its decimal text.
QByteArray authenticationRequest()
{
    return QByteArray(1, '\0') + "AUTH EXTERNAL " + QByteArray::number(qulonglong(::getuid())).toHex() + "\r\n";
}

} // namespace

BusConnections::BusConnections(int answerLimitMs, QObject *parent) : QObject(parent), m_answerLimitMs(answerLimitMs) { }

std::optional<BusConnections::Socket> BusConnections::socketOf(const QString &address)
{
    for (const QString &entry : address.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (!entry.startsWith(QLatin1String("unix:")))
            continue;
        for (const QString &pair : entry.mid(5).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString key = pair.section(QLatin1Char('='), 0, 0);
            const QString value = QUrl::fromPercentEncoding(pair.section(QLatin1Char('='), 1).toUtf8());
            if ((key == QLatin1String("path") || key == QLatin1String("abstract")) && !value.isEmpty())
                return Socket{value, key == QLatin1String("abstract")};
        }
    }
    return std::nullopt;
}

QString BusConnections::sessionAddress()
{
    if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
        return qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    const QString runtimeBus = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/bus");
    if (qEnvironmentVariableIsSet("XDG_RUNTIME_DIR") && QFileInfo::exists(runtimeBus))
        return QStringLiteral("unix:path=") + runtimeBus;
    return {};
}

QString BusConnections::systemAddress()
{
    if (qEnvironmentVariableIsSet("DBUS_SYSTEM_BUS_ADDRESS"))
        return qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
    return QStringLiteral("unix:path=/var/run/dbus/system_bus_socket");
}

void BusConnections::whenAnswered(std::function<void()> then)
{
    if (isReady()) {
        then();
        return;
    }
    m_waiting.push_back(std::move(then));
    if (m_asked)
        return;
    m_asked = true;
    m_owed = 2;
    ask(sessionAddress(), m_sessionAnswered);
    ask(systemAddress(), m_systemAnswered);
}

// Any line the bus sends back answers; a bus of a kind that cannot be asked
// (no socket named, or a network address) is taken as it is.
void BusConnections::ask(const QString &address, bool &answered)
{
    const std::optional<Socket> socket = socketOf(address);
    if (!socket) {
        answer(answered, true);
        return;
    }
    auto *connection = new QLocalSocket(this);
    auto *limit = new QTimer(connection);
    limit->setSingleShot(true);
    auto settle = [this, connection, limit, &answered](bool yes) {
        limit->stop();
        connection->disconnect(this);
        connection->abort();
        connection->deleteLater();
        answer(answered, yes);
    };
    connect(limit, &QTimer::timeout, this, [settle, address] {
        qCWarning(lcApp).noquote() << QStringLiteral("The message bus at %1 does not answer; the program does without "
                                                     "it (no inhibition of sleep, no notifications)")
                                          .arg(address);
        settle(false);
    });
    connect(connection, &QLocalSocket::errorOccurred, this, [settle, address, connection] {
        qCDebug(lcApp).noquote() << QStringLiteral("No message bus at %1: %2").arg(address, connection->errorString());
        settle(false);
    });
    connect(connection, &QLocalSocket::connected, this, [connection] { connection->write(authenticationRequest()); });
    connect(connection, &QLocalSocket::readyRead, this, [connection, settle] {
        if (connection->canReadLine())
            settle(true);
    });
    if (socket->abstract)
        connection->setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    limit->start(m_answerLimitMs);
    connection->connectToServer(socket->name);
}

void BusConnections::answer(bool &answered, bool yes)
{
    answered = yes;
    if (--m_owed > 0)
        return;
    for (const std::function<void()> &then : std::exchange(m_waiting, {}))
        then();
}

QDBusConnection BusConnections::session() const
{
    return isReady() && m_sessionAnswered ? QDBusConnection::sessionBus() : QDBusConnection(kNoSessionBus);
}

QDBusConnection BusConnections::system() const
{
    return isReady() && m_systemAnswered ? QDBusConnection::systemBus() : QDBusConnection(kNoSystemBus);
}

} // namespace rv
