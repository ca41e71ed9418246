#include "receivers/Hertz.h"

#include "base/LeadingNumber.h"

#include <algorithm>
#include <cmath>

namespace rv {

namespace {
// Far above the error of a decimal kHz text times 1000 (a few parts in
// 10^16) and far below any real fraction of a Hz at radio frequencies.
constexpr double kSnapTolerance = 1e-9;

// Beyond any radio frequency; keeps sums with span offsets far from overflow.
constexpr int64_t kMaxHertz = 1'000'000'000'000'000;

int64_t withinHertzRange(int64_t hz)
{
    return std::clamp(hz, -kMaxHertz, kMaxHertz);
}

double hertzProduct(double kHz)
{
    return kHz * 1000.0;
}
} // namespace

int64_t truncatedHertz(double kHz)
{
    const double hz = hertzProduct(kHz);
    const double nearest = std::round(hz);
    if (std::abs(hz - nearest) <= kSnapTolerance * std::max(1.0, std::abs(hz)))
        return withinHertzRange(truncatedToInt64(nearest));
    return withinHertzRange(truncatedToInt64(hz));
}

int64_t roundedHertz(double kHz)
{
    return withinHertzRange(truncatedToInt64(std::round(hertzProduct(kHz))));
}

QByteArray elevenDigitHertz(int64_t hz)
{
    return QByteArray::number(std::max<int64_t>(hz, 0)).rightJustified(11, '0');
}

} // namespace rv
