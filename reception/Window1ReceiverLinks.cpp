// The receive window's side of the receiver links and of satellite mode:
// thin steps over ReceiverLinkDriver, SatelliteMode and the position trailer.

#include "receive/Window1.h"

#include "app/App.h"
#include "base/Log.h"
#include "reception/PositionTrailer.h"
#include "reception/ReceiverLinkDriver.h"
#include "reception/SatelliteMode.h"
#include "reception/VirtualReceiverRows.h"

#include <QDateTime>

namespace rv {

namespace {
// Each call builds a new driver over the app and the window's three link members, and drops it
// when the call returns.
ReceiverLinkDriver linksOf(Window1 &window)
{
    return ReceiverLinkDriver(::App(), window.theSdrDxUDPSocket, window.theEladSw2, window.theSdrSharp);
}

SatelliteTrackView trackOf(Window1 &window)
{
    // A view over the window's six position arrays, in this field order; append and clear act on
    // those arrays.
    return {window.satelliteDistanceArray,  window.satelliteElevationArray, window.satelliteLatitudeArray,
            window.satelliteLongitudeArray, window.satelliteHeightArray,    window.satelliteTimestampArray};
}

// The UDP text link reports the stream rate, the virtual receivers and
// satellite positions straight into the window.
void takeReportsOf(Window1 &window, SdrDxUDPSocketClass &link)
{
    // The callbacks capture the window by reference, so the link must not report after the window
    // is gone.
    link.reports.streamRate = [&window](int64_t rate) { window.SetAudioStreamRate(rate); };
    link.reports.virtualReceivers = [&window](int64_t n) { window.NumberVRX(n); };
    link.reports.satellitePosition = [&window](const SatellitePosition &p) {
        window.SetTheSatelliteDistance(p.distance, p.elevation, p.latitude, p.longitude, p.height, p.timestamp);
    };
}
} // namespace

void Window1::InitSdrDxInterface()
{
    // The reports are hooked only when the socket exists, and before the driver initialises the
    // link.
    if (theSdrDxUDPSocket)
        takeReportsOf(*this, *theSdrDxUDPSocket);
    linksOf(*this).InitSdrDxInterface();
}

void Window1::InitAudioUDPInterface()
{
    linksOf(*this).InitAudioUDPInterface();
}

void Window1::SendSdrDxMessage(const QString &text)
{
    linksOf(*this).SendSdrDxMessage(text);
}

void Window1::SetSdrDxFreq(double kHz)
{
    linksOf(*this).SetSdrDxFreq(kHz, vrxChString);
}

void Window1::NumberVRX(int64_t n)
{
    // Repeated reports of the same count leave the popup and its choice as they are.
    replaceStreamingRows(*SoundInputPopupMenu(), n);
}

void Window1::SetTheSatelliteDistance(int64_t distanceKm, double elevation, double latitude, double longitude,
                                      int64_t height, uint64_t timestamp)
{
    const SatellitePosition position{distanceKm, elevation, latitude, longitude, height, timestamp};
    correctForSatelliteRange(position, ::App());
    satelliteDistance = distanceKm;
    satelliteElevation = elevation;
    satelliteLatitude = latitude;
    satelliteLongitude = longitude;
    satelliteHeight = height;
    satelliteTimestamp = timestamp;
    // The latest position is always stored. It is added to the track for the position trailer only
    // while a fax has started.
    if (faxModeStarted)
        trackOf(*this).append(position);
}

void Window1::DoSatModeStuff()
{
    // The auto-start state goes in and comes back. Writing it back lets the next tick carry on
    // from it, and the clicks run the buttons' own handlers.
    const SatelliteAutoStep step =
        satelliteAutoStep({CheckBoxAutoMode()->isChecked(), CheckBoxAutoSave()->isChecked(), satelliteElevation,
                           satAutoStartState, ::App().prefsStartSatElevation, ::App().prefsStopSatElevation});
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
    // The track is cleared so the trailer holds only this fax's positions.
    trackOf(*this).clear();
}

bool Window1::SatModeAppendPositionInfo(const QString &savedImagePath)
{
    const TrailerAppendResult result =
        appendPositionTrailer(savedImagePath, faxStartTimestamp, trackOf(*this).positions());
    // A failed trailer is only logged; the caller learns of it from the false result.
    if (!result.appended)
        qCWarning(lcReception).noquote()
            << QStringLiteral("No position trailer for %1: %2").arg(savedImagePath, result.error);
    return result.appended;
}

} // namespace rv
