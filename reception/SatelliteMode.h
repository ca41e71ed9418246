#pragma once

#include "receivers/SatellitePosition.h"
#include "reception/PositionTrailer.h"

#include <cstdint>
#include <vector>

struct AppState;

namespace rv {

// Satellite reception: the latest position report, the track recorded
// during a reception, and the start time written into the position trailer.
class SatelliteMode {
public:
    static constexpr double kNoElevation = -999.0;  // no report yet

    SatellitePosition latest{0, kNoElevation, 0.0, 0.0, 0, 0};
    std::vector<SatellitePosition> track;
    double faxStartTimestamp = 0.0;  // seconds since 1970-01-01 UTC

    // One position report: the range goes to the engine when range
    // correction is on; the report becomes the latest and, while a
    // reception runs, joins the track.
    void SetTheSatelliteDistance(const SatellitePosition &position, const AppState &settings,
                                 bool faxModeStarted);

    // A satellite reception starts at `utcSeconds`: the track starts empty.
    void SetSatModeFaxStartStuff(double utcSeconds);

    // Appends the trailer to an image that was just saved successfully.
    TrailerAppendResult SatModeAppendPositionInfo(const QString &savedImagePath) const;
};

// One step of the automatic start and stop by elevation: what the status
// tick does in satellite mode.
struct SatelliteAutoInputs {
    bool autoMode = false;       // "Auto" ticked
    bool autoSave = false;       // "Auto Save" ticked
    double elevation = SatelliteMode::kNoElevation;
    int64_t state = 0;           // 0 waiting for the satellite, 1 receiving
    double startElevation = 0.0;
    double stopElevation = 0.0;
};

struct SatelliteAutoStep {
    int64_t state = 0;
    bool pushStart = false;
    bool pushSave = false;   // comes before the stop
    bool pushStop = false;

    bool operator==(const SatelliteAutoStep &) const = default;
};

SatelliteAutoStep satelliteAutoStep(const SatelliteAutoInputs &in);

} // namespace rv
