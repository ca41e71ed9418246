#include "LineLag.h"

#include <cmath>

#include "Kaiser.h"

namespace dvd {

namespace {
constexpr double kKaiserBeta = 4.0;

} // namespace

void LineLag::set(double samples)
{
    samples_ = samples;
    // The value at index - samples lies `fraction` past index - whole - 1 ...
    const double floorLag = std::floor(samples);
    const double fraction = samples - floorLag; // behind index - floorLag
    whole_ = static_cast<int64_t>(floorLag);
    // Taps at index - whole - kTaps/2 + i; the wanted point at index - whole - fraction.
    double sum = 0.0;
    for (int i = 0; i < kTaps; ++i) {
        const double x = static_cast<double>(i - kTaps / 2) + fraction; // tap's distance past the point
        const double sinc = x == 0.0 ? 1.0 : std::sin(M_PI * x) / (M_PI * x);
        const double r = x / (kTaps / 2.0 + 0.5);
        const double window =
            std::fabs(r) < 1.0 ? besselI0(kKaiserBeta * std::sqrt(1.0 - r * r)) / besselI0(kKaiserBeta) : 0.0;
        weights_[static_cast<size_t>(i)] = static_cast<float>(sinc * window);
        sum += sinc * window;
    }
    for (float &w : weights_)
        w = static_cast<float>(w / sum);
}

} // namespace dvd
