#pragma once

#include <cstdint>

namespace rv {

// One satellite position report of the radio program that tracks the
// satellite: range, elevation, sub-satellite point, height and time stamp
// (height and time stamp in the units the radio program uses). A position
// made without a report has the elevation -999, meaning "no report yet".
struct SatellitePosition {
    int64_t distance = 0;      // km
    double elevation = -999.0; // degrees
    double latitude = 0.0;
    double longitude = 0.0;
    int64_t height = 0;
    uint64_t timestamp = 0;

    bool operator==(const SatellitePosition &) const = default;
};

} // namespace rv
