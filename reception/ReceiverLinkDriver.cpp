#include "reception/ReceiverLinkDriver.h"

#include "base/Log.h"
#include "receivers/ELadFdmSw2Class.h"
#include "receivers/Hertz.h"
#include "receivers/SdrSharpNetRemoteClass.h"
#include "reception/EngineClient.h"

namespace rv {

namespace {
constexpr char kLoopbackAddress[] = "127.0.0.1";
}

ReceiverLinkDriver::ReceiverLinkDriver(const LinkSettings &settings, EngineClient &engine,
                                       std::shared_ptr<SdrDxUDPSocketClass> &udp,
                                       std::shared_ptr<ELadFdmSw2Class> &elad,
                                       std::shared_ptr<SdrSharpNetRemoteClass> &sdrSharp)
    : m_settings(settings), m_engine(engine), m_udp(udp), m_elad(elad), m_sdrSharp(sdrSharp)
{
}

void ReceiverLinkDriver::InitSdrDxInterface()
{
    const int64_t type = m_settings.prefsSdrDxControlType;
    qCDebug(lcLinks).noquote() << QStringLiteral("InitSdrDxInterface %1").arg(type);
    if (!m_elad)
        m_elad = std::make_shared<ELadFdmSw2Class>();
    if (!m_sdrSharp)
        m_sdrSharp = std::make_shared<SdrSharpNetRemoteClass>();
    if (m_udp)
        m_udp->close();
    if (!openUdpLink(type))
        return;
    openOrDeactivate(*m_elad, type == kEladSw2, ELadFdmSw2Class::kPort);
    openOrDeactivate(*m_sdrSharp, type == kSdrSharpNetRemote, SdrSharpNetRemoteClass::kPort);
}

// Opens the UDP text link for the SdrDx and sdrUNO choices. Answers false
// when the set-up ends here because the link object is missing.
bool ReceiverLinkDriver::openUdpLink(int64_t controlType)
{
    if (controlType != kSdrDxControl && controlType != kSdrUnoPlugin)
        return true;
    if (!m_udp)
        return false;
    const int64_t listenPort =
        controlType == kSdrUnoPlugin ? int64_t(kSdrUnoListenPort) : m_settings.prefSdrDxUdpRxPort;
    if (listenPort < kLowestSdrDxRxPort || listenPort > 65535)
        return true;
    m_udp->port = listenPort;
    m_udp->listenOnLoopbackOnly = m_settings.prefsUseLoopback > 0;
    m_udp->connect();
    qCDebug(lcLinks).noquote() << QStringLiteral("connect %1").arg(m_udp->LastErrorCode());
    if (controlType == kSdrUnoPlugin)
        SendSdrDxMessage(QStringLiteral("vrxct:0"));
    return true;
}

void ReceiverLinkDriver::openOrDeactivate(TcpReceiverLink &link, bool chosen, quint16 port)
{
    if (!chosen) {
        link.active = false;
        return;
    }
    link.port = port;
    link.address = m_settings.prefsControlAddress.isEmpty() ? QString::fromLatin1(kLoopbackAddress)
                                                            : m_settings.prefsControlAddress;
    link.Connect();
    link.init();
}

void ReceiverLinkDriver::InitAudioUDPInterface()
{
    qCDebug(lcLinks) << "InitAudioUDPInterface";
    if (m_settings.prefsSdrDxControlType != kSdrUnoPlugin)
        return;
    const int64_t result = m_engine.CreateUdpAudioListener(kAudioListenerPort, m_settings.prefsUseLoopback);
    qCDebug(lcLinks).noquote() << QStringLiteral("CreateUdpAudioListener %1").arg(result);
}

void ReceiverLinkDriver::SendSdrDxMessage(const QString &text)
{
    const int64_t type = m_settings.prefsSdrDxControlType;
    if (!m_udp || (type != kSdrDxControl && type != kSdrUnoPlugin))
        return;
    SdrDxDatagram datagram;
    datagram.data = text.toLatin1() + '\0';
    datagram.port = type == kSdrUnoPlugin ? int64_t(kSdrUnoSendPort) : m_settings.prefSdrDxUdpTxPort;
    const bool loopback = m_settings.prefsUseLoopback > 0;
    datagram.address = loopback ? QString::fromLatin1(kLoopbackAddress) : m_udp->BroadcastAddress();
    m_udp->sentCopy = [this](const QByteArray &bytes, int64_t port) { m_engine.SendUdpCommand(bytes, port); };
    m_udp->Write(datagram);
    qCDebug(lcLinks).noquote() << (loopback ? QStringLiteral("Loopback: ") + text : text);
}

TcpReceiverLink *ReceiverLinkDriver::chosenTcpLink(int64_t controlType) const
{
    if (controlType == kEladSw2)
        return m_elad.get();
    if (controlType == kSdrSharpNetRemote)
        return m_sdrSharp.get();
    return nullptr;
}

void ReceiverLinkDriver::SetSdrDxFreq(double kHz, const QString &vrxChString)
{
    qCDebug(lcLinks).noquote() << QStringLiteral("SetSdrDxFreq %1").arg(kHz, 0, 'g', 15);
    if (TcpReceiverLink *link = chosenTcpLink(m_settings.prefsSdrDxControlType)) {
        link->SendFreq(kHz);
        link->SendMode(kTuningMode);
        return;
    }
    SendSdrDxMessage(vrxChString + QStringLiteral("ofreq:") + QString::number(roundedHertz(kHz)));
    SendSdrDxMessage(vrxChString + QStringLiteral("mode:%1").arg(kTuningMode));
}

} // namespace rv
