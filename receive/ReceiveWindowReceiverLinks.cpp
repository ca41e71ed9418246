// The receive window's side of the receiver links: thin steps over
// ReceiverLinkDriver, and the satellite reports it passes to the session.

#include "receive/ReceiveWindow.h"

#include "base/Dialogs.h"
#include "base/Handler.h"
#include "reception/ReceiverLinkDriver.h"

namespace rv {

// The receiver links' reports reach the window's handlers.
void ReceiveWindow::takeLinkReports()
{
    ReceiverLinkDriver *links = m_links.get();
    bindHandler(links, &ReceiverLinkDriver::streamRateReported, this, handler<&ReceiveWindow::setAudioStreamRate>);
    bindHandler(links, &ReceiverLinkDriver::virtualReceiversReported, this,
                handler<&ReceiveWindow::listVirtualReceivers>);
    bindHandler(links, &ReceiverLinkDriver::satellitePositionReported, this,
                handler<&ReceiveWindow::takeSatellitePosition>);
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

void ReceiveWindow::tuneReceiver(double kHz)
{
    m_links->tuneReceiver(kHz, m_session.input().channelPrefix());
}

void ReceiveWindow::listVirtualReceivers(int64_t n)
{
    showView(m_session.input().virtualReceiversReported(n));
}

void ReceiveWindow::takeSatellitePosition(const SatellitePosition &position)
{
    m_session.satellite().takePosition(position);
}

} // namespace rv
