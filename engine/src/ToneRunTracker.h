// Follows one control signal block by block and decides when it has really
// been heard: a signal is confirmed once it was present in a large enough
// share of the blocks of its confirmation window, and has ended once it has
// been absent for a short gap after that. Short look-alike stretches of
// picture never fill the window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

namespace dvd {

struct ToneRunSettings {
    double blockSeconds = 0.1;
    double windowSeconds = 3.0;   // confirmation window
    double minPresentShare = 0.8; // share of the window's blocks that must hold the signal
    double endGapSeconds = 0.3;   // absence that ends a confirmed signal
};

class ToneRunTracker {
public:
    enum class Change { None, Confirmed, Ended };

    explicit ToneRunTracker(const ToneRunSettings &settings = {});

    // One block's verdict; blockStart/blockEnd are sample indices; value is a
    // per-block measurement averaged over the present blocks of the run that
    // give one.
    Change push(bool present, int64_t blockStart, int64_t blockEnd, std::optional<double> value = {});

    bool confirmed() const { return confirmed_; }
    // A run is under way that may yet be confirmed.
    bool undecided() const { return inRun_ && !confirmed_; }
    int64_t runStart() const { return runStart_; } // first sample of the run's first present block
    int64_t runEnd() const { return runEnd_; }     // last sample of the run's last present block
    double runMeanValue() const { return valuesInRun_ ? valueSum_ / valuesInRun_ : 0.0; }

    // Forgets the window and the confirmation; the last run's figures stay readable.
    void reset();

private:
    size_t windowBlocks_;
    size_t minPresentBlocks_;
    size_t endGapBlocks_;
    std::deque<bool> window_;
    size_t presentInWindow_ = 0;
    size_t absentStreak_ = 0;
    bool confirmed_ = false;
    bool inRun_ = false;
    int64_t runStart_ = 0;
    int64_t runEnd_ = 0;
    double valueSum_ = 0.0;
    size_t valuesInRun_ = 0;
};

} // namespace dvd
