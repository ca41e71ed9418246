#pragma once

#include "base/Settings.h"
#include "reception/SatelliteMode.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace rv {

class EngineClient;

// A reception session's satellite mode: the radio program's position
// reports (their range handed to the engine's correction), the track of the
// reception under way with its start time, the state of the automatic start
// and stop by elevation, and the position trailer of a saved picture.
class SessionSatellite {
public:
    // `receiving` is the session's own: true between Start and Stop.
    SessionSatellite(const Settings &settings, EngineClient &engine, const bool &receiving);
    SessionSatellite(const SessionSatellite &) = delete;
    SessionSatellite &operator=(const SessionSatellite &) = delete;

    // The open step: no position report has come yet.
    void awaitReports() { m_tracking.awaitReports(); }
    // A position report of the radio program; recorded in the track while a
    // reception runs.
    void takePosition(const SatellitePosition &position);
    // Start and Stop set the state of the automatic start; a start in
    // satellite mode begins a track of its own.
    void receptionStarted();
    void receptionStopped();
    // A satellite reception starts: its start time is taken and its track emptied.
    void startTrack();
    // The automatic start and stop by elevation for this tick, its state taken.
    SatelliteAutoStep autoStep();
    // Appends the position trailer to an image just saved; answers whether it was appended.
    bool appendTrack(const QString &savedImagePath);

    const SatellitePosition &latest() const { return m_tracking.latest(); }
    const std::vector<SatellitePosition> &track() const { return m_tracking.track(); }
    double receptionStart() const { return m_tracking.receptionStart(); }
    int64_t autoStartState() const { return m_tracking.autoStartState(); }

private:
    const Settings &m_settings;
    EngineClient &m_engine;
    SatelliteTracking m_tracking;
    const bool &m_receiving;
};

} // namespace rv
