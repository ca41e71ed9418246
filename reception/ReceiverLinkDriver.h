#pragma once

#include "receivers/SdrDxUDPSocketClass.h"

#include <QString>

#include <memory>

struct AppState;

namespace rv {

class ELadFdmSw2Class;
class SdrSharpNetRemoteClass;
class TcpReceiverLink;

// The receive window's three receiver links and how the receiver-control
// choice drives them: which link is opened and which are switched off, how
// a tuning request and a text message reach the receiver program, and when
// the engine's UDP audio listener starts. Settings are read afresh at every
// call.
class ReceiverLinkDriver {
public:
    static constexpr int64_t kLowestSdrDxRxPort = 1024;
    static constexpr quint16 kSdrUnoListenPort = 58283;
    static constexpr quint16 kSdrUnoSendPort = 58284;
    static constexpr int64_t kAudioListenerPort = 58286;
    static constexpr int64_t kTuningMode = 3; // USB

    explicit ReceiverLinkDriver(const AppState &settings);
    ~ReceiverLinkDriver();

    // Makes the UDP text link (the window's open step, before the first
    // InitSdrDxInterface); `broadcastAddress` is injected by tests.
    void createUdpLink(SdrDxUDPSocketClass::BroadcastAddressSource broadcastAddress = {});

    void InitSdrDxInterface();
    void InitAudioUDPInterface();
    void SendSdrDxMessage(const QString &text);
    void SetSdrDxFreq(double kHz, const QString &vrxChString);
    void closeUdpLink();

    SdrDxUDPSocketClass *theSdrDxUDPSocket() const { return m_udp.get(); }
    ELadFdmSw2Class *theEladSw2() const { return m_elad.get(); }
    SdrSharpNetRemoteClass *theSdrSharp() const { return m_sdrSharp.get(); }

private:
    bool openUdpLink(int64_t controlType);
    void openOrDeactivate(TcpReceiverLink &link, bool chosen, quint16 port);
    TcpReceiverLink *chosenTcpLink(int64_t controlType) const;

    const AppState &m_settings;
    std::unique_ptr<SdrDxUDPSocketClass> m_udp;
    std::unique_ptr<ELadFdmSw2Class> m_elad;
    std::unique_ptr<SdrSharpNetRemoteClass> m_sdrSharp;
};

} // namespace rv
