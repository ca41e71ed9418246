#include "NoiseAdaptation.h"

#include <algorithm>
#include <cmath>

namespace dvd {

namespace {

// Linear in dB from (fromDb, fromValue) to (toDb, toValue), held beyond.
double ramp(double db, double fromDb, double fromValue, double toDb, double toValue)
{
    double t = std::clamp((db - fromDb) / (toDb - fromDb), 0.0, 1.0);
    return fromValue + t * (toValue - fromValue);
}

// Where each step begins and where it is at its fullest, chosen on the
// synthesised charts of the fax benchmark. The channel never
// narrows below the black-to-white deviation and a little more (narrower
// loses black and white themselves, more than the noise it keeps out).
constexpr double kNarrowestAtDb = 2.0;
constexpr double kNarrowestHz = 500.0;
constexpr double kAveragingFromDb = 8.0;
constexpr double kOneProductEachSideAtDb = 0.0;
constexpr double kTwoProductsEachSideAtDb = -4.0;
constexpr double kMedianFromDb = 4.0;
constexpr double kLongestMedianAtDb = 0.0;

} // namespace

NoiseAdaptation NoiseAdaptation::forSnr(double snrDb)
{
    NoiseAdaptation a;
    a.bandwidthHz = ramp(snrDb, kCleanFromDb, kFullBandwidthHz, kNarrowestAtDb, kNarrowestHz);
    a.halfWidth = snrDb >= kOneProductEachSideAtDb
        ? ramp(snrDb, kAveragingFromDb, 0.0, kOneProductEachSideAtDb, 1.0)
        : ramp(snrDb, kOneProductEachSideAtDb, 1.0, kTwoProductsEachSideAtDb, 2.0);
    a.medianHalf = static_cast<int>(std::lround(ramp(snrDb, kMedianFromDb, 0.0, kLongestMedianAtDb, kMaxMedianHalf)));
    return a;
}

} // namespace dvd
