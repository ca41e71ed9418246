// The Kaiser window's Bessel function, for the windowed-sinc kernels the
// engine makes itself.
#pragma once

namespace dvd {

// I0(x), the modified Bessel function of the first kind and order 0.
inline double besselI0(double x)
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 30; ++k) {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}

} // namespace dvd
