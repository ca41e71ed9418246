/*
 * Probes each of the two message buses with a handshake on its local socket before handing out
 * Qt's connections to it. whenAnswered asks each bus that is unasked or answered No. ask finds the
 * socket through socketOf, sends the AUTH line, and settles Yes on any full reply line, or No on a
 * socket error or once the beat timer has fired kBeatsInTheLimit times. settle records the answer,
 * starts the askAgain timer on No, runs the queued callbacks once no bus is Asking, and emits
 * answeredAgain when a silent bus answers. session() and system() then give Qt's real bus, or a
 * connection by a name never made.
 */
#include "app/BusConnections.h"

#include "base/Log.h"

#include <QByteArray>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTimer>
#include <QUrl>

#include <algorithm>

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
    // Example: uid 1000 has the decimal text "1000", which becomes "31303030"; the leading zero
    // byte is the credentials byte that must come before the AUTH line.
    return QByteArray(1, '\0') + "AUTH EXTERNAL " + QByteArray::number(qulonglong(::getuid())).toHex() + "\r\n";
}

// The limit is counted in beats of the event loop, a twentieth of it each:
// a loop held for longer than a beat still counts one.
constexpr int kBeatsInTheLimit = 20;

} // namespace

BusConnections::BusConnections(int answerLimitMs, int askAgainMs, QObject *parent)
    : QObject(parent), m_answerLimitMs(answerLimitMs)
{
    // Index 0 is the session bus and index 1 the system bus; asked(), session() and system() rely
    // on this order.
    m_buses[0].address = &BusConnections::sessionAddress;
    m_buses[0].unconnectedName = kNoSessionBus;
    m_buses[1].address = &BusConnections::systemAddress;
    m_buses[1].unconnectedName = kNoSystemBus;
    for (Bus &bus : m_buses) {
        bus.askAgain.setSingleShot(true);
        bus.askAgain.setInterval(askAgainMs);
        // The lambda keeps a reference to an element of the member array, which lives as long as
        // this object; the check skips the retry when the bus has since answered or is being
        // asked.
        connect(&bus.askAgain, &QTimer::timeout, this, [this, &bus] {
            if (bus.answer == Answer::No)
                ask(bus);
        });
    }
}

std::optional<BusConnections::Socket> BusConnections::socketOf(const QString &address)
{
    // Example: "unix:abstract=/tmp/x,guid=ab;tcp:host=h" yields {"/tmp/x", abstract}. Entries not
    // starting with "unix:" are skipped, and within an entry the first path or abstract key with a
    // non-empty value wins.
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
    // The runtime-directory socket is used only when the variable is set and the file exists.
    // Otherwise the address is empty, socketOf finds no socket, and ask settles the bus Yes
    // without asking.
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

bool BusConnections::asked() const
{
    // whenAnswered asks both buses in one loop, so the session bus's state stands for both.
    return m_buses[0].answer != Answer::Unasked;
}

bool BusConnections::isReady() const
{
    return asked() &&
        std::none_of(m_buses.begin(), m_buses.end(), [](const Bus &bus) { return bus.answer == Answer::Asking; });
}

void BusConnections::whenAnswered(std::function<void()> then)
{
    // A bus already answered Yes is not asked again. A bus without a socket settles inside ask, so
    // isReady can already hold below and `then` runs at once.
    for (Bus &bus : m_buses)
        if (bus.answer == Answer::Unasked || bus.answer == Answer::No)
            ask(bus);
    if (isReady())
        then();
    else
        m_waiting.push_back(std::move(then));
}

// Any line the bus sends back answers; a bus of a kind that cannot be asked
// (no socket named, or a network address) is taken as it is.
void BusConnections::ask(Bus &bus)
{
    // Stops a pending retry so it cannot start a second ask alongside this one.
    bus.askAgain.stop();
    const QString address = bus.address();
    const std::optional<Socket> socket = socketOf(address);
    if (!socket) {
        settle(bus, true);
        return;
    }
    bus.answer = Answer::Asking;
    // The socket is parented to this, and the beat timer to the socket, so deleting the connection
    // also disposes of its timer.
    auto *connection = new QLocalSocket(this);
    auto *beat = new QTimer(connection);
    // Example: the default 5000 ms limit gives a 250 ms beat, and the 20th timeout ends the wait.
    // max(1, …) keeps a limit under 20 ms from giving a zero interval.
    beat->setInterval(std::max(1, m_answerLimitMs / kBeatsInTheLimit));
    // Disconnects both objects from this before settling, so only the first outcome (error, reply
    // line or timeout) settles this ask; abort drops the socket without waiting.
    auto settleWith = [this, connection, beat, &bus](bool yes) {
        beat->disconnect(this);
        connection->disconnect(this);
        connection->abort();
        connection->deleteLater();
        settle(bus, yes);
    };
    // `beats` is per-ask lambda state, so each ask counts from zero.
    connect(beat, &QTimer::timeout, this, [settleWith, address, &bus, beats = 0]() mutable {
        if (++beats < kBeatsInTheLimit)
            return;
        if (!bus.silenceTold)
            qCWarning(lcApp).noquote() << QStringLiteral("The message bus at %1 does not answer; the program does "
                                                         "without it (no inhibition of sleep, no notifications) "
                                                         "until it answers")
                                              .arg(address);
        // silenceTold limits the warning to this bus's first silence; settle later reports at info
        // level when the bus answers.
        bus.silenceTold = true;
        settleWith(false);
    });
    connect(connection, &QLocalSocket::errorOccurred, this, [settleWith, address, connection] {
        qCDebug(lcApp).noquote() << QStringLiteral("No message bus at %1: %2").arg(address, connection->errorString());
        settleWith(false);
    });
    // Any complete line back, accepting or rejecting, counts as an answer.
    connect(connection, &QLocalSocket::connected, this, [connection] { connection->write(authenticationRequest()); });
    connect(connection, &QLocalSocket::readyRead, this, [connection, settleWith] {
        if (connection->canReadLine())
            settleWith(true);
    });
    if (socket->abstract)
        connection->setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    beat->start();
    connection->connectToServer(socket->name);
}

void BusConnections::settle(Bus &bus, bool yes)
{
    // `again` is true only for a Yes that follows an ask that heard nothing. Example: a No sets
    // heardNothing, and the next Yes then logs if the bus was warned about and emits
    // answeredAgain. heardNothing is set by a socket error as well as by silence.
    const bool again = yes && bus.heardNothing;
    bus.answer = yes ? Answer::Yes : Answer::No;
    bus.heardNothing = !yes;
    if (!yes)
        bus.askAgain.start();
    if (again && bus.silenceTold)
        qCInfo(lcApp).noquote() << QStringLiteral("The message bus at %1 answers now").arg(bus.address());
    if (isReady())
        for (const std::function<void()> &then : std::exchange(m_waiting, {}))
            then();
    if (again)
        emit answeredAgain();
}

QDBusConnection BusConnections::connectionOf(const Bus &bus, QDBusConnection (*connectToBus)()) const
{
    // A bus that has not answered Yes gets a connection under a name never connected, which Qt
    // reports as not connected, so callers' isConnected checks pass it by.
    return bus.answer == Answer::Yes ? connectToBus() : QDBusConnection(bus.unconnectedName);
}

QDBusConnection BusConnections::session() const
{
    return connectionOf(m_buses[0], &QDBusConnection::sessionBus);
}

QDBusConnection BusConnections::system() const
{
    return connectionOf(m_buses[1], &QDBusConnection::systemBus);
}

} // namespace rv
