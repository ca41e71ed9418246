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
// Lines before the first sync that are held back: the picture begins with
// the first whole line of the recording once two syncs a line apart show
// where the lines lie, unless none come within this many lines.
constexpr int kHeldLines = 4;
// A line that begins this little before the recording (in words) is whole.
constexpr double kWholeLineSlackWords = 2.0;
// The noise filter works on each channel's picture and telemetry, from the
// first whole column of the picture on; sync and space keep their edges.
const int kFilteredFirstColumn = int(std::ceil(kPictureFirstWord / kWordsPerColumn));
const int kFilteredColumns = kColumnsPerChannel - kFilteredFirstColumn;
// The levels are learnt from each channel's space, picture and telemetry,
// a word clear of the sync pulses on either side.
const int kLevelsFirstColumn = int(std::ceil((kSyncWords + 1) / kWordsPerColumn));
const int kLevelsColumns = int((kWordsPerChannel - 1) / kWordsPerColumn) - kLevelsFirstColumn;
// Each channel's telemetry, a couple of columns clear of the picture's edge
// and of the next sync.
constexpr int kTelemetryMargin = 3;
const int kTelemetryFirstColumn =
    int(std::ceil((kWordsPerChannel - kTelemetryWords) / kWordsPerColumn)) + kTelemetryMargin;
const int kTelemetryColumns = int(kWordsPerChannel / kWordsPerColumn) - kTelemetryMargin - kTelemetryFirstColumn;

// The median of both channels' telemetry columns (wedges 1 to 9 are alike in both).
double telemetryLevel(const std::array<float, kColumns> &values)
{
    std::vector<float> columns;
    for (int channel = 0; channel < 2; ++channel) {
        const auto first = values.begin() + channel * kColumnsPerChannel + kTelemetryFirstColumn;
        columns.insert(columns.end(), first, first + kTelemetryColumns);
    }
    const auto middle = columns.begin() + long(columns.size() / 2);
    std::nth_element(columns.begin(), middle, columns.end());
    return *middle;
}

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

void AptDecoder::finish()
{
    if (!demodulator_)
        return;
    // The demodulator's low-pass holds the last samples back: silence
    // pushes them out, and what comes after them is dropped.
    const size_t signalEnd = envelope_.samples.size() + size_t(std::lround(demodulator_->delay()));
    const double decimation = demodulator_->inputRate() / envelopeRate_;
    const std::vector<float> silence(size_t(std::ceil((demodulator_->delay() + 2.0) * decimation)), 0.0f);
    demodulator_->process(silence.data(), silence.size(), envelope_.samples, quadrature_.samples);
    envelope_.truncate(signalEnd);
    quadrature_.truncate(signalEnd);
    envelope_.sumNewSamples();
    quadrature_.sumNewSamples();
    const double end = origin_ + double(envelope_.samples.size());
    for (; haveLineStart_ && lineStart_ + 0.5 * period_ <= end; lineStart_ += period_)
        if (framed(state_, false))
            measureLine(lineStart_, lineStart_ + period_);
    if (havePending_) {
        // The last line has none below it: it stands in for it.
        const MeasuredLine last = pending_;
        paintPendingLine(last);
    }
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
    anchored_ = false;
    heldLines_ = 0;
    paintedUntil_ = -INFINITY;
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
    bool syncFound = false;
    for (Sync before = state_; findNextLine(next, syncFound); before = state_) {
        const double expectedEnd = lineStart_ + period_;
        const double tolerance = 2.0 * kTrackWindowWords * period_ / kWordsPerLine + kMaxClockError * period_;
        const bool jumped = std::fabs(next - expectedEnd) > tolerance;
        if (framed(before, syncFound))
            measureLine(lineStart_, jumped ? expectedEnd : next);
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

bool AptDecoder::framed(Sync before, bool syncFound)
{
    if (anchored_ || heldLines_ >= kHeldLines)
        return true;
    if (before == Sync::Candidate && syncFound) {
        // A sync found a line after the one that began the search: the
        // lines lie where they say, the whole ones held back before them too.
        anchored_ = true;
        paintWholeLinesBefore(lineStart_);
        return true;
    }
    ++heldLines_;
    return false;
}

void AptDecoder::paintWholeLinesBefore(double start)
{
    const double earliest = std::max(origin_, -kWholeLineSlackWords * period_ / kWordsPerLine);
    int lines = 0;
    while (start - (lines + 1) * period_ >= std::max(earliest, paintedUntil_ - 0.5 * period_))
        ++lines;
    for (; lines > 0; --lines)
        measureLine(start - lines * period_, start - (lines - 1) * period_);
}

double AptDecoder::clampPeriod(double period) const
{
    return std::clamp(period, nominalPeriod_ * (1.0 - kMaxPeriodError), nominalPeriod_ * (1.0 + kMaxPeriodError));
}

std::optional<SyncMatch> AptDecoder::bestSyncNear(double centre, double halfWindow) const
{
    const long first = std::max(1L, long(std::floor(centre - halfWindow - origin_)));
    const long last = std::max(first, long(std::ceil(centre + halfWindow - origin_)));
    if (last + long(correlator_->span()) + 2 > long(envelope_.samples.size()))
        return std::nullopt;
    SyncMatch match = correlator_->search(envelope_.samples.data(), first, last);
    match.position += origin_;
    return match;
}

std::optional<bool> AptDecoder::syncMoved(double predicted, double &moved) const
{
    const std::optional<SyncMatch> elsewhere = bestSyncNear(predicted, 0.5 * period_);
    if (!elsewhere)
        return std::nullopt;
    if (elsewhere->score < kAcquireScore)
        return false;
    const std::optional<SyncMatch> lineAfter = bestSyncNear(elsewhere->position + period_, trackWindow());
    if (!lineAfter)
        return std::nullopt;
    moved = elsewhere->position;
    return lineAfter->score >= kAcquireScore;
}

double AptDecoder::trackWindow() const
{
    return kTrackWindowWords * envelopeRate_ / kWordRate;
}

bool AptDecoder::findNextLine(double &next, bool &syncFound)
{
    const double predicted = lineStart_ + period_ + range_->delayChange(lineStart_, lineStart_ + period_);
    double halfWindow = 0.5 * period_;
    if (state_ != Sync::Searching)
        halfWindow = trackWindow() + (state_ == Sync::Candidate ? kMaxClockError * period_ : 0.0);
    const std::optional<SyncMatch> match = bestSyncNear(predicted, halfWindow);
    if (!match)
        return false;
    // Until a lock holds, every sync must be as clear as the one that began it.
    syncFound = match->score >= (state_ == Sync::Locked ? kTrackScore : kAcquireScore);
    if (!syncFound && state_ == Sync::Locked) {
        // A capture that drops samples (an overrun) or has silence put in (a
        // sound server's underrun) moves every sync after it: a clear sync
        // elsewhere in the line, and again a line later, is where the lines
        // lie now.
        const std::optional<bool> moved = syncMoved(predicted, next);
        if (!moved)
            return false;
        if (*moved) {
            syncFound = true;
            misses_ = 0;
            return true;
        }
    }
    if (!syncFound) {
        next = predicted;
        if (state_ != Sync::Locked || ++misses_ >= kMissesBeforeSearch)
            state_ = Sync::Searching;
        return true;
    }
    const double measured = match->position;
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

void AptDecoder::Series::truncate(size_t count)
{
    samples.resize(std::min(samples.size(), count));
    prefix.resize(std::min(prefix.size(), samples.size() + 1));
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

void AptDecoder::measureLine(double start, double end)
{
    paintedUntil_ = end;
    const double samplesPerWord = (end - start) / kWordsPerLine;
    const double samplesPerColumn = samplesPerWord * kWordsPerColumn;
    // Columns past the end of the signal (a recording's last line) are black.
    const double signalEnd = double(envelope_.samples.size()) - 0.5;
    const float black = levels_.known() ? float(levels_.black()) : 0.0f;
    for (int c = 0; c < kColumns; ++c) {
        const double from = start - origin_ + c * samplesPerColumn;
        const bool arrived = from + 0.5 * samplesPerColumn <= signalEnd;
        next_.values[c] = arrived ? float(envelope_.average(from, from + samplesPerColumn)) : black;
        next_.noise[c] = arrived ? float(quadrature_.average(from, from + samplesPerColumn)) : 0.0f;
    }
    if (havePending_)
        paintPendingLine(next_);
    std::swap(pending_, next_);
    havePending_ = true;
}

void AptDecoder::paintPendingLine(const MeasuredLine &below)
{
    for (int channel = 0; channel < 2; ++channel) {
        const int first = channel * kColumnsPerChannel + kFilteredFirstColumn;
        noiseFilters_[channel]->filter(pending_.values.data() + first, pending_.noise.data() + first,
                                       below.values.data() + first);
    }
    const std::span<const float> values(pending_.values);
    levels_.learn({values.subspan(kLevelsFirstColumn, kLevelsColumns),
                   values.subspan(kColumnsPerChannel + kLevelsFirstColumn, kLevelsColumns)},
                  telemetryLevel(pending_.values));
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
    // Until the lines are found, those held back are kept to be painted.
    const double keepFrom = lineStart_ - origin_ - (anchored_ ? 1 : kHeldLines + 1) * period_;
    if (keepFrom < kEnvelopeKeptInLines * period_)
        return;
    const size_t drop = size_t(keepFrom);
    envelope_.drop(drop);
    quadrature_.drop(drop);
    origin_ += double(drop);
}

} // namespace apt
