#include "ToneRunTracker.h"

#include <algorithm>
#include <cmath>

namespace dvd {

ToneRunTracker::ToneRunTracker(const ToneRunSettings &settings)
{
    windowBlocks_ =
        std::max<size_t>(1, static_cast<size_t>(std::lround(settings.windowSeconds / settings.blockSeconds)));
    minPresentBlocks_ = std::max<size_t>(1, static_cast<size_t>(std::ceil(windowBlocks_ * settings.minPresentShare)));
    endGapBlocks_ =
        std::max<size_t>(1, static_cast<size_t>(std::lround(settings.endGapSeconds / settings.blockSeconds)));
}

void ToneRunTracker::reset()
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
    window_.push_back(present);
    presentInWindow_ += present ? 1 : 0;
    if (window_.size() > windowBlocks_) {
        presentInWindow_ -= window_.front() ? 1 : 0;
        window_.pop_front();
    }

    if (!present) {
        ++absentStreak_;
        if (absentStreak_ < endGapBlocks_)
            return Change::None;
        inRun_ = false;
        if (!confirmed_)
            return Change::None;
        reset();
        return Change::Ended;
    }

    if (!inRun_) {
        inRun_ = true;
        runStart_ = blockStart;
        valueSum_ = 0.0;
        valuesInRun_ = 0;
    }
    absentStreak_ = 0;
    runEnd_ = blockEnd;
    if (value) {
        valueSum_ += *value;
        ++valuesInRun_;
    }
    if (!confirmed_ && presentInWindow_ >= minPresentBlocks_) {
        confirmed_ = true;
        return Change::Confirmed;
    }
    return Change::None;
}

} // namespace dvd
