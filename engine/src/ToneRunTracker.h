// Follows one control signal block by block and decides when it has really
// been heard: a signal is confirmed once it was present in a large enough
// share of the blocks of its confirmation window, and has ended once it has
// been absent for a short gap after that. Short look-alike stretches of
// picture never fill the window.
// Over a fading path a signal can vanish in a trough for longer than that
// gap. Where resumeSeconds is set, a run that such a gap broke goes on when
// the signal is heard again soon after: a run not yet confirmed keeps its
// beginning (where a stop signal began), and a confirmed signal that was
// reported ended is confirmed again once heard for as long as the gap, so
// that its next end is its real one (where a start signal ended).
// A signal may fade out for longer than the window allows in its middle, so
// that no window holds it in enough blocks though it keeps on either side
// of the fade. Where joinBrokenRuns is set, a run not yet confirmed that
// went on after such a break is confirmed once its parts together were
// present in as many blocks as the window asks for, all within the window
// and the resume time.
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
    double resumeSeconds = 0.0;   // a broken run goes on when heard again this soon (0: never)
    bool joinBrokenRuns = false;  // confirm a broken run by its parts together
};

class ToneRunTracker {
public:
    enum class Change { None, Confirmed, Ended, WentOn };

    explicit ToneRunTracker(const ToneRunSettings &settings = {});

    // One block's verdict; blockStart/blockEnd are sample indices; value is a
    // per-block measurement averaged over the present blocks of the run that
    // give one.
    Change push(bool present, int64_t blockStart, int64_t blockEnd, std::optional<double> value = {});

    bool confirmed() const { return confirmed_; }
    // A run is under way that may yet be confirmed (or one a gap broke that
    // may yet go on).
    bool undecided() const;
    int64_t runStart() const { return run_.start; } // first sample of the run's first present block
    int64_t runEnd() const { return run_.end; }     // last sample of the run's last present block
    double runMeanValue() const { return run_.values ? run_.valueSum / static_cast<double>(run_.values) : 0.0; }
    // The run went on after a gap had ended the confirmed signal early.
    bool runWentOn() const { return wentOn_; }

    // Forgets the window and the confirmation; the last run's figures stay readable.
    void reset();

private:
    struct Run {
        int64_t start = 0, end = 0;            // samples
        int64_t firstBlock = 0, lastBlock = 0; // its first and last present blocks
        double valueSum = 0.0;
        size_t values = 0;
        size_t present = 0; // blocks that held the signal, over all its parts
        bool broke = false; // went on after a break
    };
    struct Broken {
        Run run;
        int64_t atBlock = 0; // where the gap broke it
        bool confirmed = false;
    };

    void forgetWindow();
    void beginRun(int64_t blockStart);
    bool mayGoOn() const { return broken_ && blocks_ - broken_->atBlock <= static_cast<int64_t>(resumeBlocks_); }
    // A run that went on after a break, its parts together as long as a window needs, and not spread too far.
    bool partsConfirm() const;

    size_t windowBlocks_;
    size_t minPresentBlocks_;
    size_t endGapBlocks_;
    size_t resumeBlocks_;
    bool joinBrokenRuns_;
    std::deque<bool> window_;
    size_t presentInWindow_ = 0;
    size_t absentStreak_ = 0;
    bool confirmed_ = false;
    bool inRun_ = false;
    int64_t blocks_ = 0; // pushed so far
    Run run_;            // under way, or the last one
    std::optional<Broken> broken_;
    bool wentOn_ = false;
};

} // namespace dvd
