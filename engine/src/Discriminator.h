// Pieces of the phase-step discriminator shared by the blocks that turn a
// product z[n] z*[n-1] into luminance.
#pragma once

#include <cmath>

namespace dvd {

// Noise clicks swing the discriminator far beyond black and white; limiting
// them keeps a click from smearing into its neighbours through the filters.
constexpr float kLowestLuminance = -0.25f;
constexpr float kHighestLuminance = 1.25f;

// atan2 to within about 1e-5 rad, much faster than the C library's; without
// branches, so that a loop of them vectorises.
[[gnu::always_inline]] inline float fastAtan2(float y, float x)
{
    // Every operation is done whatever the signs, and the results chosen.
    float ax = std::fabs(x), ay = std::fabs(y);
    float high = ax < ay ? ay : ax;
    float a = (ax < ay ? ax : ay) / (high == 0.0f ? 1.0f : high);
    float s = a * a;
    float r = a *
        (0.99997726f +
         s * (-0.33262347f + s * (0.19354346f + s * (-0.11643287f + s * (0.05265332f - 0.01172120f * s)))));
    float fromHalfPi = static_cast<float>(M_PI_2) - r;
    r = ay > ax ? fromHalfPi : r;
    float fromPi = static_cast<float>(M_PI) - r;
    r = x < 0.0f ? fromPi : r;
    float negated = -r;
    return y < 0.0f ? negated : r;
}

} // namespace dvd
