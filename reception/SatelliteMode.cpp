#include "reception/SatelliteMode.h"

#include "app/AppState.h"
#include "reception/DecodingEngine.h"

namespace rv {

void SatelliteMode::SetTheSatelliteDistance(const SatellitePosition &position, const AppState &settings,
                                            bool faxModeStarted)
{
    if (settings.prefsRangeCorrection == 1)
        Engine().SetAptSatelliteRange(double(position.distanceKm));
    latest = position;
    if (faxModeStarted)
        track.push_back(position);
}

void SatelliteMode::SetSatModeFaxStartStuff(double utcSeconds)
{
    faxStartTimestamp = utcSeconds;
    track.clear();
}

TrailerAppendResult SatelliteMode::SatModeAppendPositionInfo(const QString &savedImagePath) const
{
    return appendPositionTrailer(savedImagePath, faxStartTimestamp, track);
}

SatelliteAutoStep satelliteAutoStep(const SatelliteAutoInputs &in)
{
    SatelliteAutoStep step{in.state};
    if (!in.autoMode || in.elevation <= SatelliteMode::kNoElevation)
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
