#include "reception/Phasing.h"

namespace rv {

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

int64_t Phasing::offsetForPosition(int64_t position)
{
    return int64_t(std::trunc(double(position + kOffsetLead) * kOffsetScale));
}

double Phasing::medianKey(int64_t position)
{
    return position <= 905 ? double(position) / 905.0 : double(1809 - position) / 905.0;
}

} // namespace rv
