/*
 * Joins a session's satellite mode to its tracking state. Each position report has its range
 * passed to the engine's correction before the tracking takes it. Start and Stop set the state
 * that the automatic step reads, and a saved image gets the recorded track appended. The receiving
 * flag is held by reference and read at every report, so it follows the session's Start and Stop.
 */
#include "reception/SessionSatellite.h"

#include "base/Log.h"
#include "reception/PositionTrailer.h"

#include <QDateTime>

namespace rv {

SessionSatellite::SessionSatellite(const Settings &settings, EngineClient &engine, const bool &receiving)
    : m_settings(settings), m_engine(engine), m_receiving(receiving)
{
}

void SessionSatellite::takePosition(const SatellitePosition &position)
{
    correctForSatelliteRange(position, m_settings.satellite, m_engine);
    m_tracking.report(position, m_receiving);
}

void SessionSatellite::receptionStarted()
{
    m_tracking.setAutoStartState(1);
    if (m_settings.receive.faxType == kFaxTypeSatellite)
        startTrack();
}

void SessionSatellite::receptionStopped()
{
    m_tracking.setAutoStartState(0);
}

// The start time is the true UTC second, whatever the local time zone.
void SessionSatellite::startTrack()
{
    m_tracking.startReception(double(QDateTime::currentSecsSinceEpoch()));
}

SatelliteAutoStep SessionSatellite::autoStep()
{
    // The state returned is stored back, so the next tick's step starts from it.
    const SatelliteAutoStep step = satelliteAutoStep(
        {m_settings.receive.autoMode, m_settings.receive.autoSave, m_tracking.latest().elevation,
         m_tracking.autoStartState(), m_settings.satellite.startElevation, m_settings.satellite.stopElevation});
    m_tracking.setAutoStartState(step.state);
    return step;
}

bool SessionSatellite::appendTrack(const QString &savedImagePath)
{
    const TrailerAppendResult result =
        appendPositionTrailer(savedImagePath, m_tracking.receptionStart(), m_tracking.track());
    // A failed append is logged with its reason, and the caller gets false.
    if (!result.appended)
        qCWarning(lcReception).noquote()
            << QStringLiteral("No position trailer for %1: %2").arg(savedImagePath, result.error);
    return result.appended;
}

} // namespace rv
