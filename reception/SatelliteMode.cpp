#include "reception/SatelliteMode.h"

#include "base/Log.h"
#include "reception/EngineClient.h"

#include <algorithm>

namespace rv {

bool SatelliteTrackView::append(const SatellitePosition &position) const
{
    if (distance.size() >= kMaxPositionRecords)
        return false;
    distance.push_back(position.distance);
    elevation.push_back(position.elevation);
    latitude.push_back(position.latitude);
    longitude.push_back(position.longitude);
    height.push_back(position.height);
    timestamp.push_back(position.timestamp);
    if (distance.size() == kMaxPositionRecords)
        qCWarning(lcReception).noquote() << QStringLiteral(
                                                "Satellite track full at %1 reports; later ones are not recorded")
                                                .arg(kMaxPositionRecords);
    return true;
}

void SatelliteTrackView::clear() const
{
    distance.clear();
    elevation.clear();
    latitude.clear();
    longitude.clear();
    height.clear();
    timestamp.clear();
}

// The arrays are only ever changed together; a shorter one would end the
// track early rather than be read past its end.
std::vector<SatellitePosition> SatelliteTrackView::positions() const
{
    const size_t count = std::min(
        {distance.size(), elevation.size(), latitude.size(), longitude.size(), height.size(), timestamp.size()});
    std::vector<SatellitePosition> track;
    track.reserve(count);
    for (size_t i = 0; i < count; ++i)
        track.push_back({distance[i], elevation[i], latitude[i], longitude[i], height[i], timestamp[i]});
    return track;
}

void correctForSatelliteRange(const SatellitePosition &position, const SatelliteSettings &settings,
                              EngineClient &engine)
{
    if (settings.prefsRangeCorrection == 1)
        engine.SetAptSatelliteRange(double(position.distance));
}

SatelliteAutoStep satelliteAutoStep(const SatelliteAutoInputs &in)
{
    SatelliteAutoStep step{in.state};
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
