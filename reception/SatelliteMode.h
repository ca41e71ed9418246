#pragma once

#include "base/settings/SatelliteSettings.h"
#include "receivers/SatellitePosition.h"
#include "reception/PositionTrailer.h"

#include <cstdint>
#include <vector>

namespace rv {

class EngineClient;

// "No position report yet": the elevation the receive window starts with.
inline constexpr double kNoSatelliteElevation = SatellitePosition().elevation;

// The satellite side of the receive window: the latest position report, the
// track of the current reception, its start time and the state of the
// automatic start and stop. The track keeps the first kMaxPositionRecords
// reports of a reception, the ones its picture shows; later ones are not
// recorded.
class SatelliteTracking {
public:
    // Before the window opens no report is expected and the elevation reads 0;
    // from the open step on it is "no report yet" until the first report.
    void awaitReports();
    // A position report; while a reception runs it is recorded in the track.
    // False when it was not recorded.
    bool report(const SatellitePosition &position, bool receiving);
    // A satellite reception starts at `utcSeconds` (seconds since 1970) with an empty track.
    void startReception(double utcSeconds);
    // The Start and Stop buttons set the automatic start state.
    void setAutoStartState(int64_t state) { m_autoStartState = state; }

    const SatellitePosition &latest() const { return m_latest; }
    const std::vector<SatellitePosition> &track() const { return m_track; }
    double receptionStart() const { return m_receptionStart; }
    int64_t autoStartState() const { return m_autoStartState; }

private:
    SatellitePosition m_latest{.elevation = 0.0};
    std::vector<SatellitePosition> m_track;
    double m_receptionStart = 0.0;
    int64_t m_autoStartState = 0; // 0 waiting for the satellite to rise, 1 receiving
};

// Hands a report's range to the engine's range correction when it is on.
void correctForSatelliteRange(const SatellitePosition &position, const SatelliteSettings &settings,
                              EngineClient &engine);

// One step of the automatic start and stop by elevation: what the status
// tick does in satellite mode.
struct SatelliteAutoInputs {
    bool autoMode = false; // "Auto" ticked
    bool autoSave = false; // "Auto Save" ticked
    double elevation = kNoSatelliteElevation;
    int64_t state = 0; // 0 waiting for the satellite, 1 receiving
    double startElevation = 0.0;
    double stopElevation = 0.0;
};

struct SatelliteAutoStep {
    int64_t state = 0;
    bool pushStart = false;
    bool pushSave = false; // comes before the stop
    bool pushStop = false;

    bool operator==(const SatelliteAutoStep &) const = default;
};

SatelliteAutoStep satelliteAutoStep(const SatelliteAutoInputs &in);

} // namespace rv
