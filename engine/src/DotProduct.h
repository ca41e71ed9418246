// Dot products for the FIR filters on the hot path, through the compiler's
// vector extension (SSE on any x86-64, NEON on ARM) with two accumulators,
// so that they vectorise without fast-math. Taps are padded to a multiple of
// kDotLanes with zeros; the signal is read up to the padded length (the
// callers' buffers leave room).
#pragma once

#include <complex>
#include <cstddef>
#include <cstring>

namespace dvd {

constexpr size_t kDotLanes = 8;

inline size_t paddedTapCount(size_t taps)
{
    return (taps + kDotLanes - 1) / kDotLanes * kDotLanes;
}

namespace detail {
typedef float Quad __attribute__((vector_size(4 * sizeof(float))));

inline Quad load(const float *p)
{
    Quad v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline float sum(Quad a, Quad b)
{
    Quad v = a + b;
    return (v[0] + v[1]) + (v[2] + v[3]);
}
} // namespace detail

// sum x[i] * a[i] over n (a multiple of kDotLanes) samples.
inline float dot(const float *x, const float *a, size_t n)
{
    detail::Quad low = {}, high = {};
    for (size_t i = 0; i < n; i += kDotLanes) {
        low += detail::load(x + i) * detail::load(a + i);
        high += detail::load(x + i + 4) * detail::load(a + i + 4);
    }
    return detail::sum(low, high);
}

// sum x[i] * a[i] over any n, without reading past either.
inline float dotAny(const float *x, const float *a, size_t n)
{
    size_t whole = n / kDotLanes * kDotLanes;
    float total = dot(x, a, whole);
    for (size_t i = whole; i < n; ++i)
        total += x[i] * a[i];
    return total;
}

// The four dot products of two signals (x, y) with two tap sets (a, b) over
// any n, without reading past any of them: each summed exactly as dotAny
// sums it, in one pass.
struct FourDots {
    float xa = 0.0f, yb = 0.0f, xb = 0.0f, ya = 0.0f;
};

inline FourDots dot4Any(const float *x, const float *y, const float *a, const float *b, size_t n)
{
    detail::Quad xaLow = {}, xaHigh = {}, ybLow = {}, ybHigh = {}, xbLow = {}, xbHigh = {}, yaLow = {}, yaHigh = {};
    size_t whole = n / kDotLanes * kDotLanes;
    for (size_t i = 0; i < whole; i += kDotLanes) {
        detail::Quad x0 = detail::load(x + i), x1 = detail::load(x + i + 4);
        detail::Quad y0 = detail::load(y + i), y1 = detail::load(y + i + 4);
        detail::Quad a0 = detail::load(a + i), a1 = detail::load(a + i + 4);
        detail::Quad b0 = detail::load(b + i), b1 = detail::load(b + i + 4);
        xaLow += x0 * a0;
        xaHigh += x1 * a1;
        ybLow += y0 * b0;
        ybHigh += y1 * b1;
        xbLow += x0 * b0;
        xbHigh += x1 * b1;
        yaLow += y0 * a0;
        yaHigh += y1 * a1;
    }
    FourDots sums{detail::sum(xaLow, xaHigh), detail::sum(ybLow, ybHigh), detail::sum(xbLow, xbHigh),
                  detail::sum(yaLow, yaHigh)};
    for (size_t i = whole; i < n; ++i) {
        sums.xa += x[i] * a[i];
        sums.yb += y[i] * b[i];
        sums.xb += x[i] * b[i];
        sums.ya += y[i] * a[i];
    }
    return sums;
}

// sum w[i] z[i] over n complex samples z (real and imaginary parts in a
// row) with real weights given twice each (w[2i] = w[2i + 1]), n a multiple
// of 4.
inline std::complex<float> dotComplex(const std::complex<float> *z, const float *doubledWeights, size_t n)
{
    const auto *x = reinterpret_cast<const float *>(z);
    detail::Quad low = {}, high = {};
    for (size_t i = 0; i < 2 * n; i += kDotLanes) {
        low += detail::load(x + i) * detail::load(doubledWeights + i);
        high += detail::load(x + i + 4) * detail::load(doubledWeights + i + 4);
    }
    const detail::Quad v = low + high;
    return {v[0] + v[2], v[1] + v[3]};
}

// Two dot products of one signal with two tap sets (the real and imaginary
// parts of complex taps).
inline void dot2(const float *x, const float *a, const float *b, size_t n, float &ra, float &rb)
{
    detail::Quad lowA = {}, highA = {}, lowB = {}, highB = {};
    for (size_t i = 0; i < n; i += kDotLanes) {
        detail::Quad v = detail::load(x + i), w = detail::load(x + i + 4);
        lowA += v * detail::load(a + i);
        highA += w * detail::load(a + i + 4);
        lowB += v * detail::load(b + i);
        highB += w * detail::load(b + i + 4);
    }
    ra = detail::sum(lowA, highA);
    rb = detail::sum(lowB, highB);
}

} // namespace dvd
