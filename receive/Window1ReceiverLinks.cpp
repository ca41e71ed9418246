// The receive window's side of the receiver links and of satellite mode:
// thin steps over ReceiverLinkDriver, SatelliteMode and the position trailer.

#include "receive/Window1.h"

#include "base/Guarded.h"
#include "base/Log.h"
#include "reception/PositionTrailer.h"
#include "reception/ReceiverLinkDriver.h"
#include "reception/SatelliteMode.h"
#include "reception/VirtualReceiverRows.h"

#include <QDateTime>

namespace rv {

// The receiver links' reports reach the window's handlers.
void Window1::TakeLinkReports()
{
    // Each driver report reaches its handler through runHandler under the handler's name; the
    // window is the connection's context, so Qt drops the connections when the window is
    // destroyed.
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

void Window1::InitSdrDxInterface()
{
    m_links->InitSdrDxInterface();
}

void Window1::InitAudioUDPInterface()
{
    m_links->InitAudioUDPInterface();
}

void Window1::SendSdrDxMessage(const QString &text)
{
    m_links->SendSdrDxMessage(text);
}

void Window1::SetSdrDxFreq(double kHz)
{
    // The frequency goes out together with the input's virtual-receiver channel string.
    m_links->SetSdrDxFreq(kHz, m_input.vrxChString);
}

void Window1::NumberVRX(int64_t n)
{
    // The sound input popup's streaming rows are replaced to match the count the link reports.
    replaceStreamingRows(*SoundInputPopupMenu(), n);
}

void Window1::SetTheSatelliteDistance(int64_t distanceKm, double elevation, double latitude, double longitude,
                                      int64_t height, uint64_t timestamp)
{
    const SatellitePosition position{distanceKm, elevation, latitude, longitude, height, timestamp};
    // Range correction is applied to the engine from the satellite settings first; only then is
    // the position recorded, along with whether fax mode has started.
    correctForSatelliteRange(position, m_settings.satellite, m_engine);
    m_satellite.report(position, m_faxModeStarted);
}

void Window1::DoSatModeStuff()
{
    // The step is computed from the switches as the boxes show them, the latest elevation, the
    // stored auto-start state and the start and stop elevations. Its new state is stored before
    // any button is clicked.
    const SatelliteAutoStep step =
        satelliteAutoStep({CheckBoxAutoMode()->isChecked(), CheckBoxAutoSave()->isChecked(),
                           m_satellite.latest().elevation, m_satellite.autoStartState(),
                           m_settings.satellite.prefsStartSatElevation, m_settings.satellite.prefsStopSatElevation});
    m_satellite.setAutoStartState(step.state);
    // Clicks run in the order start, save, stop, so a save asked for in the same step happens
    // before the stop.
    if (step.pushStart)
        PushButtonStart()->click();
    if (step.pushSave)
        PushButtonSave()->click();
    if (step.pushStop)
        PushButtonStop()->click();
}

// The start time is the true UTC second, whatever the local time zone.
void Window1::SetSatModeFaxStartStuff()
{
    m_satellite.startReception(double(QDateTime::currentSecsSinceEpoch()));
}

bool Window1::SatModeAppendPositionInfo(const QString &savedImagePath)
{
    // The trailer is built from the reception's start time and the track recorded since then; a
    // failure is logged with the path and reason and reported to the caller as false.
    const TrailerAppendResult result =
        appendPositionTrailer(savedImagePath, m_satellite.receptionStart(), m_satellite.track());
    if (!result.appended)
        qCWarning(lcReception).noquote()
            << QStringLiteral("No position trailer for %1: %2").arg(savedImagePath, result.error);
    return result.appended;
}

} // namespace rv
