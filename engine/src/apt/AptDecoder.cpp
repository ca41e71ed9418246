#include "AptDecoder.h"

#include "AptDemodulator.h"
#include "AptNoiseFilter.h"
#include "AptSyncCorrelator.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace apt {

namespace {

constexpr double kAcquireScore = 0.6;     // normalised correlation that starts tracking
constexpr double kTrackScore = 0.4;       // ... that keeps it
constexpr double kTrackWindowWords = 1.5; // well inside the sync's own 4-word period
// Sample clock error (with Doppler) the line period may have: sound cards
// and recordings are seen up to 3000 ppm off. Until two syncs in a row have
// measured the period, the next sync is looked for this much either side of
// where the period known so far puts it.
constexpr double kMaxClockError = 0.004;
constexpr int kMissesBeforeSearch = 6;
constexpr double kPhaseGain = 0.5;  // share of a measured timing error taken at once
constexpr double kPeriodGain = 0.1; // share taken into the line period
constexpr double kMaxPeriodError = 0.005;
constexpr double kEnvelopeKeptInLines = 3.0;
// The noise filter works on each channel's picture and telemetry, from the
// first whole column of the picture on; sync and space keep their edges.
const int kFilteredFirstColumn = int(std::ceil(kPictureFirstWord / kWordsPerColumn));
const int kFilteredColumns = kColumnsPerChannel - kFilteredFirstColumn;
// The levels are learnt from each channel's space, picture and telemetry,
// a word clear of the sync pulses on either side.
const int kLevelsFirstColumn = int(std::ceil((kSyncWords + 1) / kWordsPerColumn));
const int kLevelsColumns = int((kWordsPerChannel - 1) / kWordsPerColumn) - kLevelsFirstColumn;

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
    demodulator_->process(samples, count, envelope_.samples, quadrature_.samples);
    envelope_.sumNewSamples();
    quadrature_.sumNewSamples();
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
    for (auto &filter : noiseFilters_)
        filter = std::make_unique<AptNoiseFilter>(kFilteredColumns);
    envelope_.clear();
    quadrature_.clear();
    origin_ = 0.0;
    havePending_ = false;
    forgetTiming();
    std::lock_guard<std::mutex> lock(rangeMutex_);
    pendingRangesKm_.clear();
}

void AptDecoder::forgetTiming()
{
    period_ = nominalPeriod_;
    haveLineStart_ = false;
    levels_.reset();
    state_ = Sync::Searching;
    misses_ = 0;
}

void AptDecoder::takeRangeReports()
{
    std::vector<double> reports;
    {
        std::lock_guard<std::mutex> lock(rangeMutex_);
        reports.swap(pendingRangesKm_);
    }
    const double now = origin_ + double(envelope_.samples.size());
    for (double km : reports)
        range_->report(km, now);
}

void AptDecoder::decodeAvailableLines()
{
    if (!haveLineStart_ && !acquireFirstLine())
        return;
    double next = 0.0;
    while (findNextLine(next)) {
        const double expectedEnd = lineStart_ + period_;
        const double tolerance = 2.0 * kTrackWindowWords * period_ / kWordsPerLine + kMaxClockError * period_;
        const bool jumped = std::fabs(next - expectedEnd) > tolerance;
        paintLine(lineStart_, jumped ? expectedEnd : next);
        lineStart_ = next;
        dropConsumedEnvelope();
    }
}

bool AptDecoder::acquireFirstLine()
{
    const long last = 1 + long(std::ceil(period_));
    if (last + long(correlator_->span()) + 2 > long(envelope_.samples.size()))
        return false;
    const SyncMatch match = correlator_->search(envelope_.samples.data(), 1, last);
    lineStart_ = origin_ + match.position;
    state_ = match.score >= kAcquireScore ? Sync::Candidate : Sync::Searching;
    haveLineStart_ = true;
    return true;
}

double AptDecoder::clampPeriod(double period) const
{
    return std::clamp(period, nominalPeriod_ * (1.0 - kMaxPeriodError), nominalPeriod_ * (1.0 + kMaxPeriodError));
}

bool AptDecoder::findNextLine(double &next)
{
    const double predicted = lineStart_ + period_ + range_->delayChange(lineStart_, lineStart_ + period_);
    double halfWindow = 0.5 * period_;
    if (state_ != Sync::Searching)
        halfWindow = kTrackWindowWords * envelopeRate_ / kWordRate +
            (state_ == Sync::Candidate ? kMaxClockError * period_ : 0.0);
    const long first = std::max(1L, long(std::floor(predicted - halfWindow - origin_)));
    const long last = std::max(first, long(std::ceil(predicted + halfWindow - origin_)));
    if (last + long(correlator_->span()) + 2 > long(envelope_.samples.size()))
        return false;

    const SyncMatch match = correlator_->search(envelope_.samples.data(), first, last);
    // Until a lock holds, every sync must be as clear as the one that began it.
    const bool syncFound = match.score >= (state_ == Sync::Locked ? kTrackScore : kAcquireScore);
    if (!syncFound) {
        next = predicted;
        if (state_ != Sync::Locked || ++misses_ >= kMissesBeforeSearch)
            state_ = Sync::Searching;
        return true;
    }
    const double measured = origin_ + match.position;
    const double error = measured - predicted;
    if (state_ == Sync::Searching) {
        next = measured;
        state_ = Sync::Candidate;
    } else if (state_ == Sync::Candidate) {
        // Two syncs in a row: their distance is the line period, clock error included.
        next = measured;
        period_ = clampPeriod(period_ + error);
        state_ = Sync::Confirming;
    } else if (state_ == Sync::Confirming) {
        // A third where the period puts it: not a chance likeness of the sync.
        next = measured;
        state_ = Sync::Locked;
    } else {
        next = predicted + kPhaseGain * error;
        period_ = clampPeriod(period_ + kPeriodGain * error);
    }
    misses_ = 0;
    return true;
}

void AptDecoder::Series::sumNewSamples()
{
    prefix.reserve(samples.size() + 1);
    for (size_t i = prefix.size() - 1; i < samples.size(); ++i)
        prefix.push_back(prefix.back() + samples[i]);
}

void AptDecoder::Series::drop(size_t count)
{
    samples.erase(samples.begin(), samples.begin() + long(count));
    prefix.erase(prefix.begin(), prefix.begin() + long(count));
}

void AptDecoder::Series::clear()
{
    samples.clear();
    prefix.assign(1, 0.0);
}

double AptDecoder::Series::average(double from, double to) const
{
    const auto integral = [this](double x) {
        const double shifted = std::clamp(x + 0.5, 0.0, double(samples.size()) - 1e-9);
        const size_t i = size_t(shifted);
        return prefix[i] + (shifted - double(i)) * samples[i];
    };
    return (integral(to) - integral(from)) / (to - from);
}

void AptDecoder::paintLine(double start, double end)
{
    const double samplesPerWord = (end - start) / kWordsPerLine;
    const double samplesPerColumn = samplesPerWord * kWordsPerColumn;
    for (int c = 0; c < kColumns; ++c) {
        const double from = start - origin_ + c * samplesPerColumn;
        next_.values[c] = float(envelope_.average(from, from + samplesPerColumn));
        next_.noise[c] = float(quadrature_.average(from, from + samplesPerColumn));
    }
    if (havePending_)
        paintPendingLine();
    std::swap(pending_, next_);
    havePending_ = true;
}

void AptDecoder::paintPendingLine()
{
    for (int channel = 0; channel < 2; ++channel) {
        const int first = channel * kColumnsPerChannel + kFilteredFirstColumn;
        noiseFilters_[channel]->filter(pending_.values.data() + first, pending_.noise.data() + first,
                                       next_.values.data() + first);
    }
    const std::span<const float> values(pending_.values);
    levels_.learn({values.subspan(kLevelsFirstColumn, kLevelsColumns),
                   values.subspan(kColumnsPerChannel + kLevelsFirstColumn, kLevelsColumns)});
    const float black = float(levels_.black()), white = float(levels_.white());
    const float scale = white > black ? 255.0f / (white - black) : 0.0f;
    for (int c = 0; c < kColumns; ++c)
        columns_[c] = uint8_t(std::clamp(std::lround((values[size_t(c)] - black) * scale), 0L, 255L));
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
    envelope_.drop(drop);
    quadrature_.drop(drop);
    origin_ += double(drop);
}

} // namespace apt
