// The receive window's side of the receiver links: thin steps over
// ReceiverLinkDriver, and the satellite reports it passes to the session.

#include "receive/ReceiveWindow.h"

#include "base/Dialogs.h"
#include "base/Guarded.h"
#include "reception/ReceiverLinkDriver.h"

namespace rv {

// The receiver links' reports reach the window's handlers.
void ReceiveWindow::takeLinkReports()
{
    connect(m_links.get(), &ReceiverLinkDriver::streamRateReported, this,
            [this](int64_t rate) { runHandler("setAudioStreamRate", [&] { setAudioStreamRate(rate); }); });
    connect(m_links.get(), &ReceiverLinkDriver::virtualReceiversReported, this,
            [this](int64_t count) { runHandler("listVirtualReceivers", [&] { listVirtualReceivers(count); }); });
    connect(m_links.get(), &ReceiverLinkDriver::satellitePositionReported, this, [this](const SatellitePosition &p) {
        runHandler("takeSatellitePosition", [&] {
            takeSatellitePosition(p.distance, p.elevation, p.latitude, p.longitude, p.height, p.timestamp);
        });
    });
}

void ReceiveWindow::openReceiverLink()
{
    m_links->openReceiverLink();
}

void ReceiveWindow::openAudioStream()
{
    const QString problem = m_links->openAudioStream();
    if (!problem.isEmpty())
        dialogLayer().message(this, problem);
}

void ReceiveWindow::sendSdrDxText(const QString &text)
{
    m_links->sendSdrDxText(text);
}

void ReceiveWindow::setSdrDxFrequency(double kHz)
{
    m_links->setSdrDxFrequency(kHz, m_session.input().vrxChString);
}

void ReceiveWindow::listVirtualReceivers(int64_t n)
{
    showView(m_session.virtualReceiversReported(n));
}

void ReceiveWindow::takeSatellitePosition(int64_t distanceKm, double elevation, double latitude, double longitude,
                                          int64_t height, uint64_t timestamp)
{
    m_session.takeSatellitePosition({distanceKm, elevation, latitude, longitude, height, timestamp});
}

} // namespace rv
