#include "AptDecoder.h"

#include "AptDemodulator.h"
#include "AptSyncCorrelator.h"

#include <algorithm>
#include <cmath>

namespace apt {

namespace {

constexpr double kAcquireScore = 0.6;     // normalised correlation that starts tracking
constexpr double kTrackScore = 0.4;       // ... that keeps it
constexpr double kTrackWindowWords = 1.5; // well inside the sync's own 4-word period
// Sample clock error (with Doppler) the line period may have. Until two syncs
// in a row have measured the period, the next sync is looked for this much
// either side of where the nominal period puts it.
constexpr double kMaxClockError = 0.0015;
constexpr int kMissesBeforeSearch = 6;
constexpr double kPhaseGain = 0.5;  // share of a measured timing error taken at once
constexpr double kPeriodGain = 0.1; // share taken into the line period
constexpr double kMaxPeriodError = 0.005;
constexpr double kEnvelopeKeptInLines = 3.0;

} // namespace

AptDecoder::AptDecoder(LineSink sink) : sink_(std::move(sink)) { }

AptDecoder::~AptDecoder() = default;

void AptDecoder::process(const float *samples, size_t count, double sampleRate)
{
    if (!(sampleRate > 0.0) || count == 0)
        return;
    if (!demodulator_ || sampleRate != demodulator_->inputRate())
        restartAt(sampleRate);
    takeRangeReports();
    const size_t before = envelope_.size();
    demodulator_->process(samples, count, envelope_);
    prefix_.reserve(envelope_.size() + 1);
    for (size_t i = before; i < envelope_.size(); ++i)
        prefix_.push_back(prefix_.back() + envelope_[i]);
    decodeAvailableLines();
}

void AptDecoder::reset()
{
    if (!demodulator_)
        return;
    restartAt(demodulator_->inputRate());
}

bool AptDecoder::setRangeKm(double km)
{
    if (!AptRangeCorrection::isValidRangeKm(km))
        return false;
    std::lock_guard<std::mutex> lock(rangeMutex_);
    pendingRangesKm_.push_back(km);
    return true;
}

void AptDecoder::restartAt(double sampleRate)
{
    demodulator_ = std::make_unique<AptDemodulator>(sampleRate);
    envelopeRate_ = demodulator_->envelopeRate();
    correlator_ = std::make_unique<AptSyncCorrelator>(envelopeRate_);
    range_ = std::make_unique<AptRangeCorrection>(envelopeRate_);
    nominalPeriod_ = envelopeRate_ / kLinesPerSecond;
    envelope_.clear();
    prefix_.assign(1, 0.0);
    origin_ = 0.0;
    forgetTiming();
    std::lock_guard<std::mutex> lock(rangeMutex_);
    pendingRangesKm_.clear();
}

void AptDecoder::forgetTiming()
{
    period_ = nominalPeriod_;
    haveLineStart_ = locked_ = freshLock_ = lineStartHasSync_ = haveLevels_ = false;
    misses_ = 0;
}

void AptDecoder::takeRangeReports()
{
    std::vector<double> reports;
    {
        std::lock_guard<std::mutex> lock(rangeMutex_);
        reports.swap(pendingRangesKm_);
    }
    const double now = origin_ + double(envelope_.size());
    for (double km : reports)
        range_->report(km, now);
}

void AptDecoder::decodeAvailableLines()
{
    if (!haveLineStart_ && !acquireFirstLine())
        return;
    double next = 0.0;
    bool syncFound = false;
    while (findNextLine(next, syncFound)) {
        const double expectedEnd = lineStart_ + period_;
        const double tolerance = 2.0 * kTrackWindowWords * period_ / kWordsPerLine + kMaxClockError * period_;
        const bool jumped = std::fabs(next - expectedEnd) > tolerance;
        paintLine(lineStart_, jumped ? expectedEnd : next, lineStartHasSync_);
        lineStart_ = next;
        lineStartHasSync_ = syncFound;
        dropConsumedEnvelope();
    }
}

bool AptDecoder::acquireFirstLine()
{
    const long last = 1 + long(std::ceil(period_));
    if (last + long(correlator_->span()) + 2 > long(envelope_.size()))
        return false;
    const SyncMatch match = correlator_->search(envelope_.data(), 1, last);
    lineStart_ = origin_ + match.position;
    locked_ = freshLock_ = lineStartHasSync_ = match.score >= kAcquireScore;
    haveLineStart_ = true;
    return true;
}

double AptDecoder::clampPeriod(double period) const
{
    return std::clamp(period, nominalPeriod_ * (1.0 - kMaxPeriodError), nominalPeriod_ * (1.0 + kMaxPeriodError));
}

bool AptDecoder::findNextLine(double &next, bool &syncFound)
{
    const double predicted = lineStart_ + period_ + range_->delayChange(lineStart_, lineStart_ + period_);
    double halfWindow = 0.5 * period_;
    if (locked_)
        halfWindow = kTrackWindowWords * envelopeRate_ / kWordRate + (freshLock_ ? kMaxClockError * period_ : 0.0);
    const long first = std::max(1L, long(std::floor(predicted - halfWindow - origin_)));
    const long last = std::max(first, long(std::ceil(predicted + halfWindow - origin_)));
    if (last + long(correlator_->span()) + 2 > long(envelope_.size()))
        return false;

    const SyncMatch match = correlator_->search(envelope_.data(), first, last);
    syncFound = match.score >= (locked_ ? kTrackScore : kAcquireScore);
    if (!syncFound) {
        next = predicted;
        freshLock_ = false;
        if (locked_ && ++misses_ >= kMissesBeforeSearch)
            locked_ = false;
        return true;
    }
    const double measured = origin_ + match.position;
    const double error = measured - predicted;
    if (!locked_) {
        next = measured;
        locked_ = freshLock_ = true;
    } else if (freshLock_) {
        // The first two syncs in a row: their distance is the line period, clock error included.
        next = measured;
        period_ = clampPeriod(period_ + error);
        freshLock_ = false;
    } else {
        next = predicted + kPhaseGain * error;
        period_ = clampPeriod(period_ + kPeriodGain * error);
    }
    misses_ = 0;
    return true;
}

double AptDecoder::boxAverage(double from, double to) const
{
    // Sample i stands for the stretch [i - 0.5, i + 0.5) of the envelope.
    const auto integral = [this](double x) {
        const double shifted = std::clamp(x - origin_ + 0.5, 0.0, double(envelope_.size()) - 1e-9);
        const size_t i = size_t(shifted);
        return prefix_[i] + (shifted - double(i)) * envelope_[i];
    };
    return (integral(to) - integral(from)) / (to - from);
}

void AptDecoder::updateLevels(double start, double samplesPerWord)
{
    double white = 0.0, black = 0.0;
    constexpr int kCycles = 7;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        const double whiteWord = 4.0 + 4.0 * cycle + 0.5; // middle of each two-word pulse
        white += boxAverage(start + whiteWord * samplesPerWord, start + (whiteWord + 1.0) * samplesPerWord);
        black += boxAverage(start + (whiteWord + 2.0) * samplesPerWord, start + (whiteWord + 3.0) * samplesPerWord);
    }
    white /= kCycles;
    black /= kCycles;
    if (white <= black)
        return;
    constexpr double kSmoothing = 0.2;
    if (!haveLevels_) {
        white_ = white;
        black_ = black;
        haveLevels_ = true;
    } else {
        white_ += kSmoothing * (white - white_);
        black_ += kSmoothing * (black - black_);
    }
}

void AptDecoder::paintLine(double start, double end, bool syncFound)
{
    const double samplesPerWord = (end - start) / kWordsPerLine;
    if (syncFound)
        updateLevels(start, samplesPerWord);
    const double samplesPerColumn = samplesPerWord * kWordsPerColumn;
    for (int c = 0; c < kColumns; ++c)
        values_[c] = boxAverage(start + c * samplesPerColumn, start + (c + 1) * samplesPerColumn);

    double black = black_, white = white_;
    if (!haveLevels_) {
        const auto [low, high] = std::minmax_element(values_.begin(), values_.end());
        black = *low;
        white = *high;
    }
    const double scale = white > black ? 255.0 / (white - black) : 0.0;
    for (int c = 0; c < kColumns; ++c)
        columns_[c] = uint8_t(std::clamp(std::lround((values_[c] - black) * scale), 0L, 255L));
    lines_.fetch_add(1);
    if (sink_)
        sink_(columns_.data());
}

void AptDecoder::dropConsumedEnvelope()
{
    const double keepFrom = lineStart_ - origin_ - period_;
    if (keepFrom < kEnvelopeKeptInLines * period_)
        return;
    const size_t drop = size_t(keepFrom);
    envelope_.erase(envelope_.begin(), envelope_.begin() + long(drop));
    prefix_.erase(prefix_.begin(), prefix_.begin() + long(drop));
    origin_ += double(drop);
}

} // namespace apt
