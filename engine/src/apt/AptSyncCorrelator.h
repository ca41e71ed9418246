// Finds Sync A in the APT envelope: a matched filter with the sync's word
// pattern drawn at the envelope's sample rate, scored by the normalised
// correlation so that the score does not depend on the signal's level.
#pragma once

#include <cstddef>
#include <vector>

namespace apt {

struct SyncMatch {
    double position = 0.0; // start of the sync's first word, in envelope samples, with sub-sample precision
    double score = 0.0;    // normalised correlation, -1..1
};

class AptSyncCorrelator {
public:
    explicit AptSyncCorrelator(double envelopeRate);

    // Envelope samples the template covers.
    size_t span() const { return pattern_.size(); }

    // Best match whose start lies in [first, last]; `envelope` must hold at
    // least last + span() + 2 samples.
    SyncMatch search(const float *envelope, long first, long last) const;

private:
    double dot(const float *x) const;
    double normalisedScore(const float *x, double dotProduct) const;

    std::vector<float> pattern_; // zero mean
    double patternNorm_ = 0.0;
};

} // namespace apt
