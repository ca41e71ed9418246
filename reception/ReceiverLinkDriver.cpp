/*
 * Drives the receiver-control links from the link settings, which are read again at every call.
 * makeLinks builds the three links once, routing the UDP link's outgoing datagrams through the
 * engine and passing its reports on as this driver's signals; linkFor then configures and returns
 * the one link that the current control type uses. Texts and tuning reach no program until
 * openReceiverLink has made the links. openAudioStream and closeForWindow open and close the
 * engine's UDP audio listener around the receive window.
 */
#include "reception/ReceiverLinkDriver.h"

#include "base/Log.h"
#include "reception/EngineClient.h"

#include <cstring>

namespace rv {

namespace {
// Used as the program address whenever the settings leave the control address empty.
constexpr char kLoopbackAddress[] = "127.0.0.1";
}

ReceiverLinkDriver::ReceiverLinkDriver(const LinkSettings &settings, EngineClient &engine, ReceiverLinkPeers peers,
                                       QObject *parent)
    : QObject(parent), m_settings(settings), m_engine(engine), m_peers(std::move(peers))
{
}

ReceiverLinkDriver::~ReceiverLinkDriver() = default;

void ReceiverLinkDriver::makeLinks()
{
    // The links are made only once, so a second call neither replaces them nor connects their
    // signals twice.
    if (m_udp)
        return;
    // The UDP link does not send by itself: every datagram it wants to send goes to the engine,
    // together with its port.
    m_udp = std::make_unique<SdrDxUdpLink>(m_peers.broadcastAddress, [this](const QByteArray &bytes, int64_t port) {
        m_engine.sendUdpCommand(bytes, port);
    });
    connect(m_udp.get(), &ReceiverLink::streamRateReported, this, &ReceiverLinkDriver::streamRateReported);
    connect(m_udp.get(), &ReceiverLink::virtualReceiversReported, this, &ReceiverLinkDriver::virtualReceiversReported);
    connect(m_udp.get(), &ReceiverLink::satellitePositionReported, this,
            &ReceiverLinkDriver::satellitePositionReported);
    // Both TCP links take the same pace from the peers.
    m_elad = std::make_unique<ELadFdmSw2Link>(m_peers.tcpPace);
    m_sdrSharp = std::make_unique<SdrSharpNetRemoteLink>(m_peers.tcpPace);
}

ReceiverLink *ReceiverLinkDriver::linkFor(int64_t controlType)
{
    const bool loopback = m_settings.useLoopback;
    const QString address =
        m_settings.controlAddress.isEmpty() ? QString::fromLatin1(kLoopbackAddress) : m_settings.controlAddress;
    switch (controlType) {
    case kSdrDxControl:
    // SdrDx and the sdrUNO plug-in share one UDP link. Only its ports and the text given to
    // configure differ, and that text is empty for SdrDx.
    case kSdrUnoPlugin: {
        const bool uno = controlType == kSdrUnoPlugin;
        SdrDxUdpPorts ports;
        ports.listen = uno ? m_settings.sdrUnoListenPort : m_settings.sdrDxListenPort;
        ports.send = uno ? m_settings.sdrUnoSendPort : m_settings.sdrDxSendPort;
        // The satellite-report port is set the same way for both control types.
        ports.second = m_settings.satelliteReportPort;
        ports.loopbackOnly = loopback;
        m_udp->configure(ports, uno ? QStringLiteral("vrxct:0") : QString());
        return m_udp.get();
    }
    case kEladSw2:
        m_elad->setProgramAddress(address, m_peers.eladPort);
        return m_elad.get();
    case kSdrSharpNetRemote:
        m_sdrSharp->setProgramAddress(address, m_peers.sdrSharpPort);
        return m_sdrSharp.get();
    // Any other value, such as no receiver control, yields no link, and callers then send nothing.
    default:
        return nullptr;
    }
}

void ReceiverLinkDriver::openReceiverLink()
{
    const int64_t type = m_settings.controlType;
    qCDebug(lcLinks).noquote() << QStringLiteral("openReceiverLink %1").arg(type);
    makeLinks();
    ReceiverLink *chosen = linkFor(type);
    // Every link other than the chosen one is stopped, so at most one runs. When the type has no
    // link, all three stop; none is null, because makeLinks has just run.
    for (ReceiverLink *link : std::initializer_list<ReceiverLink *>{m_udp.get(), m_elad.get(), m_sdrSharp.get()})
        if (link != chosen)
            link->stop();
    if (chosen)
        chosen->start();
}

bool ReceiverLinkDriver::opensAudioStream(const LinkSettings &settings)
{
    return settings.controlType == kSdrUnoPlugin;
}

QString ReceiverLinkDriver::openAudioStream()
{
    qCDebug(lcLinks) << "openAudioStream";
    // Only the sdrUNO plug-in opens a listener. Any other control gets an empty text, which means
    // there is nothing to report.
    if (!opensAudioStream(m_settings))
        return {};
    const int64_t result = m_engine.createUdpAudioListener(m_settings.audioListenerPort, m_settings.useLoopback);
    qCDebug(lcLinks).noquote() << QStringLiteral("CreateUdpAudioListener %1").arg(result);
    // Any result that is not negative means the listener opened.
    if (result >= 0)
        return {};
    // The engine answers a failed opening with the system's error number, negated.
    const QString reason = result < -1 && result > -4096 ? QString::fromLocal8Bit(std::strerror(int(-result)))
                                                         : QStringLiteral("the decoding engine refused it");
    return QStringLiteral("The UDP audio stream cannot be received: port %1 could not be opened (%2). Another "
                          "program, or a second copy of this one, may be using it. Once the port is free, closing "
                          "the Preferences window opens it again.")
        .arg(m_settings.audioListenerPort)
        .arg(reason);
}

void ReceiverLinkDriver::closeForWindow(const QString &lastText)
{
    qCDebug(lcLinks) << "CloseUdpAudioListener";
    // The listener is closed before the last text is sent.
    m_engine.closeUdpAudioListener();
    if (!lastText.isEmpty())
        sendSdrDxText(lastText);
    if (ReceiverLink *udp = m_udp.get())
        udp->stop();
}

void ReceiverLinkDriver::sendSdrDxText(const QString &text)
{
    // Before openReceiverLink has made the links, there is nothing to send through.
    if (!m_udp)
        return;
    // The text goes to whichever link the control type chooses, so it can be a TCP link as well.
    if (ReceiverLink *chosen = linkFor(m_settings.controlType))
        chosen->sendText(text);
}

void ReceiverLinkDriver::tuneReceiver(double kHz, const QString &channelPrefix)
{
    qCDebug(lcLinks).noquote() << QStringLiteral("tuneReceiver %1").arg(kHz, 0, 'g', 15);
    if (!m_udp)
        return;
    ReceiverLink *chosen = linkFor(m_settings.controlType);
    if (!chosen)
        return;
    // The prefix is set on the UDP link whichever link is chosen.
    m_udp->setChannelPrefix(channelPrefix);
    chosen->tune(kHz);
    // The mode is sent after the frequency, on the same link.
    chosen->setMode(kTuningMode);
}

} // namespace rv
