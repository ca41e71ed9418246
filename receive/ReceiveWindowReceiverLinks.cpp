// The receive window's side of the receiver links: thin steps over
// ReceiverLinkDriver, and the satellite reports it passes to the session.

#include "receive/ReceiveWindow.h"

#include "base/Dialogs.h"
#include "base/Guarded.h"
#include "reception/ReceiverLinkDriver.h"

namespace rv {

// The receiver links' reports reach the window's handlers.
void ReceiveWindow::TakeLinkReports()
{
    connect(m_links.get(), &ReceiverLinkDriver::streamRateReported, this,
            [this](int64_t rate) { runHandler("SetAudioStreamRate", [&] { SetAudioStreamRate(rate); }); });
    connect(m_links.get(), &ReceiverLinkDriver::virtualReceiversReported, this,
            [this](int64_t count) { runHandler("NumberVRX", [&] { NumberVRX(count); }); });
    connect(m_links.get(), &ReceiverLinkDriver::satellitePositionReported, this, [this](const SatellitePosition &p) {
        runHandler("SetTheSatelliteDistance", [&] {
            SetTheSatelliteDistance(p.distance, p.elevation, p.latitude, p.longitude, p.height, p.timestamp);
        });
    });
}

void ReceiveWindow::InitSdrDxInterface()
{
    m_links->InitSdrDxInterface();
}

void ReceiveWindow::InitAudioUDPInterface()
{
    const QString problem = m_links->InitAudioUDPInterface();
    if (!problem.isEmpty())
        Dialogs().message(this, problem);
}

void ReceiveWindow::SendSdrDxMessage(const QString &text)
{
    m_links->SendSdrDxMessage(text);
}

void ReceiveWindow::SetSdrDxFreq(double kHz)
{
    m_links->SetSdrDxFreq(kHz, m_session.input().vrxChString);
}

void ReceiveWindow::NumberVRX(int64_t n)
{
    Show(m_session.virtualReceiversReported(n));
}

void ReceiveWindow::SetTheSatelliteDistance(int64_t distanceKm, double elevation, double latitude, double longitude,
                                            int64_t height, uint64_t timestamp)
{
    m_session.SetTheSatelliteDistance({distanceKm, elevation, latitude, longitude, height, timestamp});
}

} // namespace rv
