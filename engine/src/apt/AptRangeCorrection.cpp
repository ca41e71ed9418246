#include "AptRangeCorrection.h"

#include "AptFormat.h"

#include <algorithm>
#include <cmath>

namespace apt {

namespace {
constexpr double kMaxRangeKm = 10000.0;
constexpr double kFastestRangeRateKmPerSecond = 10.0; // beyond any satellite in a low orbit
constexpr double kStaleAfterSeconds = 10.0;           // no reports for this long: no correction
} // namespace

bool AptRangeCorrection::isValidRangeKm(double km)
{
    return std::isfinite(km) && km > 0.0 && km <= kMaxRangeKm;
}

void AptRangeCorrection::report(double km, double envelopePosition)
{
    if (reports_ > 0 && envelopePosition <= latest_.position) {
        latest_.km = km; // two reports at one point of the signal: the later one counts
        return;
    }
    previous_ = latest_;
    latest_ = {km, envelopePosition};
    reports_ = std::min(reports_ + 1, 2);
}

void AptRangeCorrection::reset()
{
    reports_ = 0;
    previous_ = latest_ = Report{};
}

double AptRangeCorrection::delayChange(double from, double to) const
{
    if (reports_ < 2 || from - latest_.position > kStaleAfterSeconds * envelopeRate_)
        return 0.0;
    const double seconds = (latest_.position - previous_.position) / envelopeRate_;
    const double rate =
        std::clamp((latest_.km - previous_.km) / seconds, -kFastestRangeRateKmPerSecond, kFastestRangeRateKmPerSecond);
    return rate / kLightKmPerSecond * (to - from);
}

} // namespace apt
