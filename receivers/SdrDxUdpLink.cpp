/*
 * Drives the UDP text link. configure only stores the ports and the greeting, and start then
 * rebinds the listeners with them and sends the greeting. Each outgoing text becomes a Latin-1
 * datagram ended by a NUL byte. It is written through the main listener and also handed to the
 * sent-copy callback. Datagrams from either listener reach packetReceived, which parses them into
 * reports and emits the matching signal. The listeners are held in QPointers, so one that has been
 * deleted reads as null in sendAddress, lastErrorCode and boundPort.
 */
#include "receivers/SdrDxUdpLink.h"

#include "base/Log.h"
#include "base/settings/LinkSettings.h"
#include "receivers/Hertz.h"
#include "receivers/SdrDxReport.h"
#include "receivers/SdrDxUdpListener.h"

#include <QNetworkDatagram>
#include <QNetworkInterface>

namespace rv {

QHostAddress interfaceBroadcastAddress()
{
    // Interfaces that are down or are loopback are skipped, and the first IPv4 entry with a
    // broadcast address wins, in the order Qt lists the interfaces.
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        if (!interface.flags().testFlag(QNetworkInterface::IsRunning) ||
            interface.flags().testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol && !entry.broadcast().isNull())
                return entry.broadcast();
        }
    }
    return QHostAddress(QHostAddress::Broadcast);
}

// An empty source is replaced by interfaceBroadcastAddress, so m_broadcastAddress can always be
// called; it is asked again on every send.
SdrDxUdpLink::SdrDxUdpLink(BroadcastAddressSource broadcastAddress, SentCopy sentCopy, QObject *parent)
    : ReceiverLink(parent),
      m_broadcastAddress(broadcastAddress ? std::move(broadcastAddress) : interfaceBroadcastAddress),
      m_sentCopy(std::move(sentCopy))
{
}

void SdrDxUdpLink::configure(const SdrDxUdpPorts &ports, const QString &greeting)
{
    m_ports = ports;
    m_greeting = greeting;
}

void SdrDxUdpLink::start()
{
    // Closing first means that a start with an unusable main port leaves no main listener bound to
    // an older port.
    close();
    // A main port such as 80, below kLowestListenPort, binds nothing and sends no greeting.
    if (m_ports.listen < kLowestListenPort || !networkPort(m_ports.listen))
        return;
    connect();
    // The code logged here belongs to the new main listener, since connect has just made a fresh
    // one.
    qCDebug(lcLinks).noquote() << QStringLiteral("connect %1").arg(lastErrorCode());
    if (!m_greeting.isEmpty())
        sendText(m_greeting);
}

void SdrDxUdpLink::tune(double kHz)
{
    // The number comes from roundedHertz, and the text is added straight after the channel prefix,
    // with no separator.
    sendText(m_channelPrefix + QStringLiteral("ofreq:") + QString::number(roundedHertz(kHz)));
}

void SdrDxUdpLink::setMode(int64_t mode)
{
    sendText(m_channelPrefix + QStringLiteral("mode:%1").arg(mode));
}

void SdrDxUdpLink::sendText(const QString &text)
{
    SdrDxDatagram datagram;
    // The NUL byte is appended after the Latin-1 conversion, so every datagram ends with exactly
    // one.
    datagram.data = text.toLatin1() + '\0';
    datagram.port = m_ports.send;
    datagram.address = m_ports.loopbackOnly ? QStringLiteral("127.0.0.1") : sendAddress();
    sendDatagram(datagram);
    qCDebug(lcLinks).noquote() << (m_ports.loopbackOnly ? QStringLiteral("Loopback: ") + text : text);
}

SdrDxUdpLink::~SdrDxUdpLink() = default;

// A replaced listener is closed at once so that its port is free for the
// new one.
void SdrDxUdpLink::replaceListener(QPointer<SdrDxUdpListener> &slot, quint16 listenPort)
{
    // Deletion is left to the event loop, but the slot is pointed at the new listener at once.
    if (slot) {
        slot->close();
        slot->deleteLater();
    }
    slot = new SdrDxUdpListener(this);
    QObject::connect(slot, &SdrDxUdpListener::received, this, &SdrDxUdpLink::packetReceived);
    const QHostAddress address(m_ports.loopbackOnly ? QHostAddress::LocalHost : QHostAddress::AnyIPv4);
    slot->bindListener(address, listenPort);
}

void SdrDxUdpLink::connect()
{
    // Each port is checked on its own, so an unusable second port keeps any earlier second
    // listener as it was.
    if (const std::optional<quint16> listenPort = networkPort(m_ports.listen))
        replaceListener(m_mainListener, *listenPort);
    if (const std::optional<quint16> listenPort = networkPort(m_ports.second))
        replaceListener(m_secondListener, *listenPort);
}

void SdrDxUdpLink::close()
{
    // The listener object stays, so boundPort gives 0 and sendDatagram skips the write until the
    // next start.
    if (m_mainListener)
        m_mainListener->close();
}

// The message goes out through the main listener while it is bound, and in
// every case its copy is handed on; a message for no port goes nowhere.
void SdrDxUdpLink::sendDatagram(const SdrDxDatagram &datagram)
{
    const std::optional<quint16> to = networkPort(datagram.port);
    if (!to) {
        qCDebug(lcLinks).noquote() << QStringLiteral("Not sent: %1 is no port").arg(datagram.port);
        return;
    }
    // A main listener that is closed or failed to bind writes nothing, yet the copy below still
    // goes out.
    if (m_mainListener && m_mainListener->isBound())
        m_mainListener->writeDatagram(datagram.data, QHostAddress(datagram.address), *to);
    if (m_sentCopy)
        m_sentCopy(datagram.data, datagram.port);
}

namespace {
void writeReceived(const QString &label, const QByteArray &text)
{
    qCDebug(lcLinks).noquote() << label + QString::fromLatin1(text) + QLatin1Char('\n');
}
} // namespace

void SdrDxUdpLink::packetReceived(const QByteArray &text)
{
    const SdrDxReport report = parseSdrDxReport(text);
    // Only a report that parseSdrDxReport rejects, or one of another kind, is logged without a
    // signal.
    switch (report.kind) {
    case SdrDxReport::Kind::StreamRate:
        emit streamRateReported(report.whole);
        qCDebug(lcLinks).noquote() << QStringLiteral("streamrate:%1").arg(report.number);
        break;
    case SdrDxReport::Kind::ReceiverCount:
        emit virtualReceiversReported(report.whole);
        qCDebug(lcLinks).noquote() << QStringLiteral("vrxcount:%1").arg(report.whole);
        break;
    case SdrDxReport::Kind::SatellitePosition:
        emit satellitePositionReported(report.position);
        writeReceived(QStringLiteral("UDP:"), text);
        break;
    case SdrDxReport::Kind::Rejected:
        writeReceived(QStringLiteral("UDP report out of range, ignored:"), text);
        break;
    case SdrDxReport::Kind::Other:
        writeReceived(QStringLiteral("UDP:"), text);
        break;
    }
}

QString SdrDxUdpLink::sendAddress() const
{
    // With no main listener the address is empty; sendDatagram then writes nothing anyway.
    return m_mainListener ? m_broadcastAddress().toString() : QString();
}

int64_t SdrDxUdpLink::lastErrorCode() const
{
    return m_mainListener ? m_mainListener->lastErrorCode() : 0;
}

quint16 SdrDxUdpLink::boundPort() const
{
    return m_mainListener && m_mainListener->isBound() ? m_mainListener->localPort() : 0;
}

} // namespace rv
