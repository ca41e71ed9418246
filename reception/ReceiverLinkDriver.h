#pragma once

#include "base/settings/LinkSettings.h"
#include "receivers/SdrDxUDPSocketClass.h"

#include <QString>

#include <memory>

namespace rv {

class ELadFdmSw2Class;
class EngineClient;
class SdrSharpNetRemoteClass;
class TcpReceiverLink;

// How the receiver-control choice drives the receive window's three
// receiver links: which link is opened and which are switched off, how a
// tuning request and a text message reach the receiver program, and when
// the engine's UDP audio listener starts. It works on the window's own link
// fields (the TCP links are made at the first set-up and kept); settings are
// read afresh at every call.
class ReceiverLinkDriver {
public:
    static constexpr int64_t kLowestSdrDxRxPort = 1024;
    static constexpr quint16 kSdrUnoListenPort = 58283;
    static constexpr quint16 kSdrUnoSendPort = 58284;
    static constexpr int64_t kAudioListenerPort = 58286;
    static constexpr int64_t kTuningMode = 3; // USB

    ReceiverLinkDriver(const LinkSettings &settings, EngineClient &engine, std::shared_ptr<SdrDxUDPSocketClass> &udp,
                       std::shared_ptr<ELadFdmSw2Class> &elad, std::shared_ptr<SdrSharpNetRemoteClass> &sdrSharp);

    void InitSdrDxInterface();
    void InitAudioUDPInterface();
    void SendSdrDxMessage(const QString &text);
    void SetSdrDxFreq(double kHz, const QString &vrxChString);

private:
    bool openUdpLink(int64_t controlType);
    void openOrDeactivate(TcpReceiverLink &link, bool chosen, quint16 port);
    TcpReceiverLink *chosenTcpLink(int64_t controlType) const;

    const LinkSettings &m_settings;
    EngineClient &m_engine;
    std::shared_ptr<SdrDxUDPSocketClass> &m_udp;
    std::shared_ptr<ELadFdmSw2Class> &m_elad;
    std::shared_ptr<SdrSharpNetRemoteClass> &m_sdrSharp;
};

} // namespace rv
