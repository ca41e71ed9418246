/*
 * Paints spoiled luminance over with an earlier line's samples at the same place. mark() collects
 * spoiled spans, merged and clipped to samples not yet concealed. conceal() walks those marks over
 * each held block. When a mark's first sample comes into reach, standIn() picks its line once,
 * scoring each candidate by mismatch() on the flanks. It then copies that line's lagged luminance
 * in and clears the plain flag. reachAhead() tells the caller how far past the marks to hold
 * samples, and forgetBefore() and clear() drop marks.
 */
#include "CrashConcealer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace dvd {

namespace {
// A line further back is taken only where it matches this much better
// (luminance a flank sample) than the nearer one.
constexpr float kNearerLineSlack = 0.02f;
} // namespace

void CrashConcealer::mark(ImpulseBlanker::Span span)
{
    // Samples already concealed are not taken again: with concealedUntil_ at 100, a span [90, 120)
    // becomes [100, 120).
    span.begin = std::max(span.begin, concealedUntil_);
    if (span.end <= span.begin)
        return;
    // A span starting at or before the last mark's end extends that mark, so the marks stay apart.
    if (!marks_.empty() && marks_.back().span.end >= span.begin)
        marks_.back().span.end = std::max(marks_.back().span.end, span.end);
    else
        marks_.push_back({span});
}

void CrashConcealer::conceal(float *luminance, uint8_t *plain, int64_t first, size_t size, int64_t upTo,
                             double lineSamples)
{
    upTo = std::min(upTo, first + static_cast<int64_t>(size));
    concealed_.clear();
    if (marks_.empty() || marks_.front().span.begin >= upTo) {
        concealedUntil_ = std::max(concealedUntil_, upTo);
        return;
    }
    // The lags are rebuilt only when the line length changes, as one, two and three lines back.
    if (lineSamples != lineSamples_) {
        lineSamples_ = lineSamples;
        for (int k = 0; k < kLinesBack; ++k)
            linesBefore_[static_cast<size_t>(k)].set((k + 1) * lineSamples);
    }
    size_t done = 0;
    for (Mark &mark : marks_) {
        const int64_t from = std::max(mark.span.begin, concealedUntil_);
        const int64_t to = std::min(mark.span.end, upTo);
        // The line is chosen only when the mark's own first sample is reached, so a mark split
        // over calls keeps the line chosen first.
        if (from < to && from == mark.span.begin)
            mark.linesBack = standIn(luminance, first, first + static_cast<int64_t>(size), mark.span);
        // With linesBack 0 no earlier line is held and the samples stay as they are.
        if (mark.linesBack > 0) {
            const LineLag &lag = linesBefore_[static_cast<size_t>(mark.linesBack - 1)];
            for (int64_t at = from; at < to; ++at) {
                const auto i = static_cast<size_t>(at - first);
                luminance[i] = lag.read(luminance, static_cast<int64_t>(i));
                plain[i] = 0;
            }
            if (from < to)
                concealed_.push_back({from, to});
        }
        // A mark running past upTo stays for the next call, and later marks are not reached.
        if (mark.span.end > upTo)
            break;
        ++done;
    }
    marks_.erase(marks_.begin(), marks_.begin() + static_cast<std::ptrdiff_t>(done));
    concealedUntil_ = std::max(concealedUntil_, upTo);
}

int CrashConcealer::standIn(const float *luminance, int64_t first, int64_t end, ImpulseBlanker::Span span) const
{
    // Span [200, 210) with samples held to 213 gives flanks [194, 200) and [210, 213).
    const int64_t before = span.begin - kFlank, after = std::min(end, span.end + kFlank);
    // Without the flank one line back held, nothing stands in.
    if (before - linesBefore_[0].reachBack() < first)
        return 0;
    const float nearBefore = mismatch(luminance, first, 1, before, span.begin);
    const float nearAfter = mismatch(luminance, first, 1, span.end, after);
    const float slack = kNearerLineSlack * kFlank;
    int best = 1;
    float bestMismatch = nearBefore + nearAfter;
    for (int k = 2; k <= kLinesBack && before - linesBefore_[static_cast<size_t>(k - 1)].reachBack() >= first; ++k) {
        const float thenBefore = mismatch(luminance, first, k, before, span.begin);
        const float thenAfter = mismatch(luminance, first, k, span.end, after);
        // A further line must beat the nearest on each flank by the slack (0.12 for six samples)
        // and also beat the best sum so far.
        if (thenBefore + slack < nearBefore && thenAfter + slack < nearAfter && thenBefore + thenAfter < bestMismatch) {
            best = k;
            bestMismatch = thenBefore + thenAfter;
        }
    }
    return best;
}

float CrashConcealer::mismatch(const float *luminance, int64_t first, int linesBack, int64_t from, int64_t to) const
{
    const LineLag &lag = linesBefore_[static_cast<size_t>(linesBack - 1)];
    float sum = 0.0f;
    for (int64_t i = from - first; i < to - first; ++i)
        sum += std::fabs(luminance[i] - lag.read(luminance, i));
    return sum;
}

size_t CrashConcealer::reachAhead() const
{
    int64_t longest = 0;
    for (const Mark &mark : marks_)
        longest = std::max(longest, mark.span.end - std::max(mark.span.begin, concealedUntil_));
    // Mark [100, 130) with concealedUntil_ at 110 needs 20 + 6 = 26 samples.
    return marks_.empty() ? 0 : static_cast<size_t>(longest + kFlank);
}

void CrashConcealer::forgetBefore(int64_t index)
{
    // Marks are in order, so the first mark ending after index begins the kept ones.
    const auto kept =
        std::find_if(marks_.begin(), marks_.end(), [&](const Mark &mark) { return mark.span.end > index; });
    marks_.erase(marks_.begin(), kept);
}

void CrashConcealer::clear()
{
    marks_.clear();
}

} // namespace dvd
