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

// The recorded track of a satellite reception as the receive window keeps
// it: six arrays, entry i of each belonging to the same report. It keeps the
// first kMaxPositionRecords reports of a reception, the ones its picture
// shows; later ones are not recorded.
struct SatelliteTrackView {
    std::vector<int64_t> &distance;
    std::vector<double> &elevation;
    std::vector<double> &latitude;
    std::vector<double> &longitude;
    std::vector<int64_t> &height;
    std::vector<uint64_t> &timestamp;

    // False when the track is full and the report was not recorded.
    bool append(const SatellitePosition &position) const;
    void clear() const;
    std::vector<SatellitePosition> positions() const;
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
