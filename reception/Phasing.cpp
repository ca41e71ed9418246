#include "reception/Phasing.h"

#include <array>

namespace rv {

namespace {
// A pulse stands out from its line by at least a quarter of the grey range.
constexpr int kMinPulseContrast = 64;
// Of the pulse window at least this share is brighter than halfway between
// ground and pulse: the pulse fills the window, it is not a bright edge.
constexpr double kMinPulseFill = 0.8;
// Beyond the window and this margin either side (a pulse up to twice the
// window's width passes), at most this share of the line is that bright.
constexpr int kPulseMargin = Phasing::kPulseSamples / 2;
constexpr double kMaxBrightBeyondPulse = 0.02;

// The median grey value of the samples in the histogram.
int medianOf(const std::array<int, 256> &histogram, int count)
{
    int seen = 0;
    for (int value = 0; value < 256; ++value) {
        seen += histogram[size_t(value)];
        if (2 * seen > count)
            return value;
    }
    return 255;
}
} // namespace

std::optional<std::vector<uint8_t>> Phasing::sampleRow(const uint8_t *raw, int64_t rawSize, int64_t line, double slant)
{
    std::vector<uint8_t> row(kLineSamples);
    const int64_t first = (line - 2) * kLineSamples;
    for (int i = 0; i < kLineSamples; ++i) {
        const double index = std::trunc(slant * double(first + i) * kRowSlantScale);
        // Written so that NaN fails too.
        if (!(index >= 0.0 && index < double(rawSize)))
            return std::nullopt;
        row[size_t(i)] = raw[int64_t(index)];
    }
    return row;
}

int64_t Phasing::pulsePosition(const std::vector<uint8_t> &row)
{
    int64_t sum = 0;
    for (int i = 0; i < kPulseSamples; ++i)
        sum += row[size_t(i)];
    int64_t best = sum;
    int64_t bestPosition = 0;
    for (int k = 1; k < kLineSamples; ++k) {
        const int entering = (k + kPulseSamples - 1) % kLineSamples;
        sum += int64_t(row[size_t(entering)]) - int64_t(row[size_t(k - 1)]);
        if (sum > best) {
            best = sum;
            bestPosition = k;
        }
    }
    return bestPosition;
}

bool Phasing::looksLikePhasingLine(const std::vector<uint8_t> &row, int64_t position)
{
    const auto at = [&](int k) { return int(row[size_t((position + k) % kLineSamples)]); };
    constexpr int kBeyondFirst = kPulseSamples + kPulseMargin;
    constexpr int kBeyondCount = kLineSamples - kPulseSamples - 2 * kPulseMargin;
    int pulseSum = 0;
    for (int k = 0; k < kPulseSamples; ++k)
        pulseSum += at(k);
    std::array<int, 256> ground{};
    for (int k = kBeyondFirst; k < kBeyondFirst + kBeyondCount; ++k)
        ++ground[size_t(at(k))];
    const int groundLevel = medianOf(ground, kBeyondCount);
    const int contrast = pulseSum / kPulseSamples - groundLevel;
    if (contrast < kMinPulseContrast)
        return false;
    const int halfway = groundLevel + contrast / 2;
    int brightInPulse = 0;
    for (int k = 0; k < kPulseSamples; ++k)
        brightInPulse += at(k) > halfway ? 1 : 0;
    int brightBeyond = 0;
    for (int value = halfway + 1; value < 256; ++value)
        brightBeyond += ground[size_t(value)];
    return brightInPulse >= kMinPulseFill * kPulseSamples && brightBeyond <= kMaxBrightBeyondPulse * kBeyondCount;
}

int64_t Phasing::offsetForPosition(int64_t position)
{
    return int64_t(std::trunc(double(position + kOffsetLead) * kOffsetScale));
}

double Phasing::medianKey(int64_t position)
{
    return position <= 905 ? double(position) / 905.0 : double(1809 - position) / 905.0;
}

} // namespace rv
