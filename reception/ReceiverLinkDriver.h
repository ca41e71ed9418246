#pragma once

#include "base/settings/LinkSettings.h"
#include "receivers/ELadFdmSw2Link.h"
#include "receivers/ReceiverLink.h"
#include "receivers/SdrDxUdpLink.h"
#include "receivers/SdrSharpNetRemoteLink.h"

#include <QObject>
#include <QString>

#include <memory>

namespace rv {

class EngineClient;

// Where the links find the radio programs beyond what the settings say: the
// address that the UDP text link broadcasts to (by default the first network
// interface's), the TCP links' ports and their pace. Tests give their own.
struct ReceiverLinkPeers {
    SdrDxUdpLink::BroadcastAddressSource broadcastAddress;
    quint16 eladPort = ELadFdmSw2Link::kPort;
    quint16 sdrSharpPort = SdrSharpNetRemoteLink::kPort;
    TcpLinkPace tcpPace;
};

// How the receiver-control choice drives the receiver links: which link is
// started and which are stopped, how a tuning request and a text reach the
// receiver program, and when the engine's UDP audio listener starts. The
// driver owns the three links, made at the first set-up and kept (the UDP
// text link serves both SdrDx and the sdrUNO plug-in); one factory gives the
// link of a control type, configured for it. Settings are read afresh at
// every call. What the radio program reports comes out as signals.
class ReceiverLinkDriver : public QObject {
    Q_OBJECT
public:
    static constexpr int64_t kTuningMode = 3; // USB

    // Whether the receiver control chosen opens the engine's UDP audio
    // listener, which the Streaming inputs take their audio from.
    static bool opensAudioStream(const LinkSettings &settings);

    ReceiverLinkDriver(const LinkSettings &settings, EngineClient &engine, ReceiverLinkPeers peers = {},
                       QObject *parent = nullptr);
    ~ReceiverLinkDriver() override;

    void openReceiverLink();
    // Opens the engine's UDP audio listener when the receiver control chosen
    // asks for it. Answers what to tell the user when its port could not be
    // opened (taken by another program, or by this one started twice), else
    // an empty text.
    QString openAudioStream();
    void sendSdrDxText(const QString &text);
    // Tunes the radio program over the link chosen, in the tuning mode; the
    // UDP text link puts `channelPrefix` (the virtual receiver's) before its texts.
    void tuneReceiver(double kHz, const QString &channelPrefix);
    // The receive window closes: the engine's UDP audio listener closes, the
    // radio program gets `lastText` when there is one (a stream it should
    // stop), and the UDP text link stops. The TCP links stay open.
    void closeForWindow(const QString &lastText);

signals:
    void streamRateReported(int64_t samplesPerSecond);
    void virtualReceiversReported(int64_t count);
    void satellitePositionReported(const rv::SatellitePosition &position);

private:
    void makeLinks();
    // The link of the control type, configured for it; nullptr for no control.
    ReceiverLink *linkFor(int64_t controlType);

    const LinkSettings &m_settings;
    EngineClient &m_engine;
    ReceiverLinkPeers m_peers;
    std::unique_ptr<SdrDxUdpLink> m_udp;
    std::unique_ptr<ELadFdmSw2Link> m_elad;
    std::unique_ptr<SdrSharpNetRemoteLink> m_sdrSharp;
};

} // namespace rv
