/*
 * Turns a stream of per-block present/absent verdicts into confirmation, end and resumption events
 * for one signal run. The constructor turns the second-based settings into block counts. Each push
 * slides the presence window, extends or closes the run, and decides. beginRun chooses how a
 * present block after a break starts the run.
 */
#include "ToneRunTracker.h"

#include <algorithm>
#include <cmath>

namespace dvd {

ToneRunTracker::ToneRunTracker(const ToneRunSettings &settings)
{
    // With the defaults, 3.0 / 0.1 rounds to 30 blocks, so 24 blocks must be present and the gap
    // is 3 blocks; each count is at least one.
    windowBlocks_ =
        std::max<size_t>(1, static_cast<size_t>(std::lround(settings.windowSeconds / settings.blockSeconds)));
    minPresentBlocks_ = std::max<size_t>(1, static_cast<size_t>(std::ceil(windowBlocks_ * settings.minPresentShare)));
    endGapBlocks_ =
        std::max<size_t>(1, static_cast<size_t>(std::lround(settings.endGapSeconds / settings.blockSeconds)));
    resumeBlocks_ = static_cast<size_t>(std::lround(settings.resumeSeconds / settings.blockSeconds));
    // A resume time that rounds to zero blocks never keeps a broken run, so there would be nothing
    // to join.
    joinBrokenRuns_ = settings.joinBrokenRuns && resumeBlocks_ > 0;
}

bool ToneRunTracker::undecided() const
{
    // broken_ is read only after mayGoOn has found it set.
    return !confirmed_ && (inRun_ || (mayGoOn() && !broken_->confirmed));
}

void ToneRunTracker::reset()
{
    forgetWindow();
    broken_.reset();
}

void ToneRunTracker::forgetWindow()
{
    window_.clear();
    presentInWindow_ = 0;
    absentStreak_ = 0;
    confirmed_ = false;
    inRun_ = false;
}

ToneRunTracker::Change ToneRunTracker::push(bool present, int64_t blockStart, int64_t blockEnd,
                                            std::optional<double> value)
{
    ++blocks_;
    window_.push_back(present);
    presentInWindow_ += present ? 1 : 0;
    if (window_.size() > windowBlocks_) {
        // Keeps presentInWindow_ equal to the present entries among the last windowBlocks_ pushes.
        presentInWindow_ -= window_.front() ? 1 : 0;
        window_.pop_front();
    }

    if (!present) {
        ++absentStreak_;
        if (absentStreak_ < endGapBlocks_ || !inRun_)
            return Change::None;
        inRun_ = false;
        // A run as long as the gap may go on (a moment's look-alike does not).
        if (resumeBlocks_ > 0 && run_.lastBlock - run_.firstBlock + 1 >= static_cast<int64_t>(endGapBlocks_))
            broken_ = Broken{run_, blocks_, confirmed_};
        // An unconfirmed run ends without an event and keeps its window, so its present blocks
        // still count if it resumes.
        if (!confirmed_)
            return Change::None;
        forgetWindow();
        return Change::Ended;
    }

    if (!inRun_)
        beginRun(blockStart);
    absentStreak_ = 0;
    run_.end = blockEnd;
    run_.lastBlock = blocks_;
    ++run_.present;
    if (value) {
        run_.valueSum += *value;
        ++run_.values;
    }
    // Spans count from first present block to now, gaps included: with a 3-block gap, the third
    // block after resuming joins the confirmed run.
    if (!confirmed_ && broken_ && blocks_ - run_.firstBlock + 1 >= static_cast<int64_t>(endGapBlocks_)) {
        // The confirmed signal, heard again: one signal, measured from its beginning.
        run_.start = broken_->run.start;
        run_.valueSum += broken_->run.valueSum;
        run_.values += broken_->run.values;
        broken_.reset();
        confirmed_ = wentOn_ = true;
        return Change::WentOn;
    }
    if (!confirmed_ && (presentInWindow_ >= minPresentBlocks_ || partsConfirm())) {
        confirmed_ = true;
        broken_.reset();
        return Change::Confirmed;
    }
    return Change::None;
}

bool ToneRunTracker::partsConfirm() const
{
    // If resume were 10 blocks, parts of a 30-block window must lie within 40 blocks.
    return joinBrokenRuns_ && run_.broke && run_.present >= minPresentBlocks_ &&
        run_.lastBlock - run_.firstBlock + 1 <= static_cast<int64_t>(windowBlocks_ + resumeBlocks_);
}

void ToneRunTracker::beginRun(int64_t blockStart)
{
    inRun_ = true;
    wentOn_ = false;
    if (!mayGoOn()) {
        broken_.reset();
        run_ = Run{blockStart, blockStart, blocks_, blocks_, 0.0, 0};
        return;
    }
    if (!broken_->confirmed) { // the same run, from its beginning
        run_ = broken_->run;
        run_.broke = true;
        broken_.reset();
        return;
    }
    // The confirmed broken_ stays set so push can join it later.
    run_ = Run{blockStart, blockStart, blocks_, blocks_, 0.0, 0}; // goes on once heard for long enough
}

} // namespace dvd
