/*
 * Tracks satellite position reports and decides the automatic start and stop by elevation: report
 * records positions while a reception runs, and satelliteAutoStep maps elevation and state to the
 * next state and what to push.
 */
#include "reception/SatelliteMode.h"

#include "base/Log.h"
#include "reception/EngineClient.h"

namespace rv {

void SatelliteTracking::awaitReports()
{
    m_latest = SatellitePosition{};
}

bool SatelliteTracking::report(const SatellitePosition &position, bool receiving)
{
    m_latest = position;
    // When not receiving, or when the track is already full, the report only updates the latest
    // position.
    if (!receiving || m_track.size() >= kMaxPositionRecords)
        return false;
    m_track.push_back(position);
    // This warns once, on the report that fills the track, because later reports return above.
    if (m_track.size() == kMaxPositionRecords)
        qCWarning(lcReception).noquote() << QStringLiteral(
                                                "Satellite track full at %1 reports; later ones are not recorded")
                                                .arg(kMaxPositionRecords);
    return true;
}

void SatelliteTracking::startReception(double utcSeconds)
{
    m_receptionStart = utcSeconds;
    m_track.clear();
}

void correctForSatelliteRange(const SatellitePosition &position, const SatelliteSettings &settings,
                              EngineClient &engine)
{
    if (settings.rangeCorrection)
        engine.setAptSatelliteRange(double(position.distance));
}

SatelliteAutoStep satelliteAutoStep(const SatelliteAutoInputs &in)
{
    SatelliteAutoStep step{in.state};
    // With Auto off or no report yet, the state stays as it is and nothing is pushed.
    if (!in.autoMode || in.elevation <= kNoSatelliteElevation)
        return step;
    if (in.state == 0 && in.elevation >= in.startElevation) {
        step.state = 1;
        step.pushStart = true;
    } else if (in.state == 1 && in.elevation < in.stopElevation) {
        step.state = 0;
        step.pushSave = in.autoSave;
        step.pushStop = true;
    }
    return step;
}

} // namespace rv
