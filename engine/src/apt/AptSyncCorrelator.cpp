/*
 * Draws Sync A word by word at the envelope rate into a zero-mean template. search scores every
 * start by Pearson correlation with it, keeps the best, and refines that position between samples
 * from the raw dot products.
 */
#include "AptSyncCorrelator.h"

#include "AptFormat.h"

#include <cmath>

namespace apt {

AptSyncCorrelator::AptSyncCorrelator(double envelopeRate)
{
    const double samplesPerWord = envelopeRate / kWordRate;
    const size_t length = size_t(std::lround(kSyncWords * samplesPerWord));
    pattern_.resize(length);
    double mean = 0.0;
    for (size_t j = 0; j < length; ++j) {
        // Each sample takes the word under its centre; at 12000 envelope samples a second a word
        // spans about 2.88 samples, and the clamp keeps the last sample in word 38.
        const size_t word = std::min<size_t>(kSyncWords - 1, size_t((j + 0.5) / samplesPerWord));
        pattern_[j] = kSyncA[word];
        mean += pattern_[j];
    }
    mean /= double(length);
    for (float &p : pattern_) {
        p = float(p - mean);
        patternNorm_ += double(p) * p;
    }
    patternNorm_ = std::sqrt(patternNorm_);
}

double AptSyncCorrelator::dot(const float *x) const
{
    float sum = 0.0f;
    for (size_t j = 0; j < pattern_.size(); ++j)
        sum += pattern_[j] * x[j];
    return sum;
}

double AptSyncCorrelator::normalisedScore(const float *x, double dotProduct) const
{
    double sum = 0.0, squares = 0.0;
    for (size_t j = 0; j < pattern_.size(); ++j) {
        sum += x[j];
        squares += double(x[j]) * x[j];
    }
    // Because the template has zero mean, its dot product with x equals that with x less its mean,
    // so the score is a true correlation; a flat stretch scores 0.
    const double variance = squares - sum * sum / double(pattern_.size());
    if (variance <= 1e-12)
        return 0.0;
    return dotProduct / (patternNorm_ * std::sqrt(variance));
}

SyncMatch AptSyncCorrelator::search(const float *envelope, long first, long last) const
{
    // -2 lies below any score, so the first position is taken; ties keep the earliest.
    SyncMatch best{double(first), -2.0};
    long bestAt = first;
    for (long p = first; p <= last; ++p) {
        const double score = normalisedScore(envelope + p, dot(envelope + p));
        if (score > best.score) {
            best.score = score;
            bestAt = p;
        }
    }
    best.position = double(bestAt);
    if (bestAt > 0) {
        // The peak between samples, from a parabola through the three dot products around it.
        const double before = dot(envelope + bestAt - 1);
        const double at = dot(envelope + bestAt);
        const double after = dot(envelope + bestAt + 1);
        const double curvature = before - 2.0 * at + after;
        // Only a downward parabola has a peak. With dot products 1, 3, 2 the curvature is -3 and
        // the offset +1/6, toward the larger neighbour.
        if (curvature < 0.0) {
            const double offset = 0.5 * (before - after) / curvature;
            if (std::fabs(offset) < 1.0)
                best.position += offset;
        }
    }
    return best;
}

} // namespace apt
