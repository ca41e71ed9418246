// The receive window's side of the receiver links and of satellite mode:
// thin steps over ReceiverLinkDriver, SatelliteMode and the position trailer.

#include "receive/Window1.h"

#include "base/Log.h"
#include "reception/PositionTrailer.h"
#include "reception/ReceiverLinkDriver.h"
#include "reception/SatelliteMode.h"
#include "reception/VirtualReceiverRows.h"

#include <QDateTime>

namespace rv {

namespace {
ReceiverLinkDriver linksOf(Window1 &window, const LinkSettings &settings, EngineClient &engine)
{
    return ReceiverLinkDriver(settings, engine, window.theSdrDxUDPSocket, window.theEladSw2, window.theSdrSharp);
}

SatelliteTrackView trackOf(Window1 &window)
{
    return {window.satelliteDistanceArray,  window.satelliteElevationArray, window.satelliteLatitudeArray,
            window.satelliteLongitudeArray, window.satelliteHeightArray,    window.satelliteTimestampArray};
}

// The UDP text link reports the stream rate, the virtual receivers and
// satellite positions straight into the window.
void takeReportsOf(Window1 &window, SdrDxUDPSocketClass &link)
{
    link.reports.streamRate = [&window](int64_t rate) { window.SetAudioStreamRate(rate); };
    link.reports.virtualReceivers = [&window](int64_t n) { window.NumberVRX(n); };
    link.reports.satellitePosition = [&window](const SatellitePosition &p) {
        window.SetTheSatelliteDistance(p.distance, p.elevation, p.latitude, p.longitude, p.height, p.timestamp);
    };
}
} // namespace

void Window1::InitSdrDxInterface()
{
    if (theSdrDxUDPSocket)
        takeReportsOf(*this, *theSdrDxUDPSocket);
    linksOf(*this, m_settings.links, m_engine).InitSdrDxInterface();
}

void Window1::InitAudioUDPInterface()
{
    linksOf(*this, m_settings.links, m_engine).InitAudioUDPInterface();
}

void Window1::SendSdrDxMessage(const QString &text)
{
    linksOf(*this, m_settings.links, m_engine).SendSdrDxMessage(text);
}

void Window1::SetSdrDxFreq(double kHz)
{
    linksOf(*this, m_settings.links, m_engine).SetSdrDxFreq(kHz, vrxChString);
}

void Window1::NumberVRX(int64_t n)
{
    replaceStreamingRows(*SoundInputPopupMenu(), n);
}

void Window1::SetTheSatelliteDistance(int64_t distanceKm, double elevation, double latitude, double longitude,
                                      int64_t height, uint64_t timestamp)
{
    const SatellitePosition position{distanceKm, elevation, latitude, longitude, height, timestamp};
    correctForSatelliteRange(position, m_settings.satellite, m_engine);
    satelliteDistance = distanceKm;
    satelliteElevation = elevation;
    satelliteLatitude = latitude;
    satelliteLongitude = longitude;
    satelliteHeight = height;
    satelliteTimestamp = timestamp;
    if (faxModeStarted)
        trackOf(*this).append(position);
}

void Window1::DoSatModeStuff()
{
    const SatelliteAutoStep step = satelliteAutoStep(
        {CheckBoxAutoMode()->isChecked(), CheckBoxAutoSave()->isChecked(), satelliteElevation, satAutoStartState,
         m_settings.satellite.prefsStartSatElevation, m_settings.satellite.prefsStopSatElevation});
    satAutoStartState = step.state;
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
    faxStartTimestamp = double(QDateTime::currentSecsSinceEpoch());
    trackOf(*this).clear();
}

bool Window1::SatModeAppendPositionInfo(const QString &savedImagePath)
{
    const TrailerAppendResult result =
        appendPositionTrailer(savedImagePath, faxStartTimestamp, trackOf(*this).positions());
    if (!result.appended)
        qCWarning(lcReception).noquote()
            << QStringLiteral("No position trailer for %1: %2").arg(savedImagePath, result.error);
    return result.appended;
}

} // namespace rv
