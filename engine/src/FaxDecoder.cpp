#include "FaxDecoder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "EngineConstants.h"
#include "LogBuffer.h"

namespace dvd {

namespace {

constexpr size_t kChunk = 4096;
constexpr double kMaxBias = 200.0 / kShiftHz; // mistuning the start signal may correct
constexpr auto kStartShown = std::chrono::seconds(2);
// Where a picture's first raw sample is taken, in demodulated samples after
// its start: the luminance's phase-step products lie half a sample behind the
// channel the start is placed in, and on synthesised faxes raw samples then
// fall best on the picture elements at either line rate.
constexpr double kFirstRawSampleAfter = 1.0;
// A stop seen plainly setting in is placed a few columns before where it
// began, over two paths fading apart. It moves a picture only where it lies
// within kStopReachColumns of kStopPlacedEarlyColumns before where the other
// convention puts a row's start (half a pulse, 45 columns, from where the
// picture lies), 34-48 columns from its own rows' starts. Of 877 faxes read
// in their convention whose stop was seen plainly, 826 had it within 10
// columns of a row's start and none 24-52 columns towards the other's (a
// fade on the stop tone alone put two 53 and 56 late); of 62 centred ones
// read as beginning the line, 32 had it 35.6-46.1 on, and the rest not
// plainly or far off.
constexpr double kStopPlacedEarlyColumns = 4.0;
constexpr double kStopReachColumns = 7.0;
// The whole channel's discriminator gives detail back from this signal-to-noise
// ratio on (measured in the channel).
constexpr double kDetailFromDb = 5.0;
// Detail averaged over this share of each line before: under the narrowed
// channel, and under the trellis, where the signal is weaker (its chance
// agreement then counts for less, as that share of the detail's power, and
// is learnt over more places).
constexpr DetailKeeper::Averaging kNarrowedDetail{0.7f, 0.0f, 8};
constexpr DetailKeeper::Averaging kTrellisDetail{0.8f, 0.18f, 32};
// The trellis smooths fine detail over (a change of grey costs); from this
// signal-to-noise ratio on (measured in the channel) the whole channel's
// discriminator gives it back where the lines repeat it.
constexpr double kTrellisDetailFromDb = 3.0;
// Below this signal-to-noise ratio (measured in the channel) the trellis
// decides the luminance: from there down it finds more of the picture than
// the discriminator, which nears its threshold. It hands back only above
// kTrellisUntilDb, so that a signal near the line does not flip between the
// two (each start forgets what the trellis knew of the lines).
constexpr double kTrellisBelowDb = 6.0;
constexpr double kTrellisUntilDb = 7.0;
// How far the phasing lines may move a picture's start, in raw samples: about
// as far as noise moves the start signal's end at the signal-to-noise ratio
// measured (a few samples on a clean signal, a hundred at 5 dB), and half a
// line from 0 dB down, where the start signal's end can be off by a line and
// the phasing lines are the only guide left.
double maxStartShift(double snrDb)
{
    return 12.0 * std::pow(10.0, std::max(0.0, 10.0 - snrDb) / 5.3);
}

int64_t steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

FaxDecoder::FaxDecoder(FaxTimeLatches &latches) : latches_(latches) { }

FaxDecoder::~FaxDecoder() = default;

void FaxDecoder::setGeometry(const PaintGeometry &geometry)
{
    const PaintGeometry &current = assembler_.geometry();
    bool unchanged = geometry.slant == current.slant && geometry.offset == current.offset &&
        geometry.type == current.type && geometry.invert == current.invert;
    if (unchanged)
        return;
    assembler_.setGeometry(geometry);
    if (rawSampler_)
        rawSampler_->setRawPerColumn(geometry.slant);
}

void FaxDecoder::setModes(bool autoMode, bool freeRun)
{
    stateMachine_.setModes(autoMode, freeRun);
    // Free run paints the next picture only once a finished one has been
    // seen, as decoding does: settings sent meanwhile (the program phasing the
    // fax it is about to save) must not clear it from the buffers.
    if (!latches_.finishedUnseen())
        apply(stateMachine_.resume());
    publishStatus();
}

bool FaxDecoder::setLpm(int64_t lpm)
{
    unsigned decimation = RawSampler::decimationForLpm(lpm);
    if (decimation == 0)
        return false;
    decimation_ = decimation;
    if (rawSampler_ && decimation != rawSampler_->decimation()) {
        auto sampler = std::make_unique<RawSampler>(workingRate_, decimation);
        sampler->takeOver(*rawSampler_);
        rawSampler_ = std::move(sampler);
    }
    return true;
}

void FaxDecoder::setSmoothing(const SmoothingShape &shape)
{
    smoothingShape_ = shape;
    if (smoothing_)
        smoothing_ = std::make_unique<SmoothingFilter>(shape, workingRate_);
    if (trellisSmoothing_)
        trellisSmoothing_ = std::make_unique<SmoothingFilter>(shape, workingRate_);
}

void FaxDecoder::setSatelliteDecoder(std::unique_ptr<SatelliteLineDecoder> decoder)
{
    satellite_ = std::move(decoder);
    if (satellite_ && inputRate_ > 0.0)
        satellite_->reset(inputRate_);
}

void FaxDecoder::startCommand()
{
    apply(stateMachine_.onStartCommand());
}

void FaxDecoder::stopCommand()
{
    apply(stateMachine_.onStopCommand());
}

void FaxDecoder::clearCommand()
{
    assembler_.beginPicture();
    if (rawSampler_)
        rawSampler_->beginPicture(static_cast<double>(pendingFirstIndex_));
    apply(stateMachine_.onClear());
}

void FaxDecoder::sealFinishedPicture()
{
    if (finishedPicture_ == assembler_.picture())
        assembler_.seal();
}

void FaxDecoder::endRecording(bool atItsEnd)
{
    if (atItsEnd && satelliteLines())
        finishSatellite();
    apply(stateMachine_.onRecordingEnd(atItsEnd && assembler_.lineCount() > 0));
    assembler_.seal();
    clearPending();
    events_.clear();
    audio_.clear();
    inputRate_ = 0.0; // the next audio configures the decoder anew
}

bool FaxDecoder::satelliteLines() const
{
    return satellite_ && assembler_.geometry().type == FaxType::Satellite;
}

bool FaxDecoder::startShown() const
{
    return status() == FaxStatus::Receiving && steadyNs() < startShownUntilNs_.load(std::memory_order_acquire);
}

void FaxDecoder::configureFor(double rate)
{
    if (rate == inputRate_)
        return;
    if (demodulator_) { // what the old rate gave becomes picture first
        decodeHeldAudio();
        drain(false, 0);
    }
    inputRate_ = rate;
    audioGoesOnFromFull_ = false; // a picture after a full one begins afresh in other audio
    linesAfterFull_.clear();
    demodulator_ = std::make_unique<FmDemodulator>(rate);
    workingRate_ = demodulator_->outputRate();
    detector_ = std::make_unique<ControlSignalDetector>(workingRate_);
    smoothing_ = std::make_unique<SmoothingFilter>(smoothingShape_, workingRate_);
    const double longestLine = workingRate_ * PaintGeometry::kMaxSlant / kRawPerColumn;
    detailKeeper_ = std::make_unique<DetailKeeper>(workingRate_, longestLine, kNarrowedDetail);
    keepingDetail_ = false;
    verticalSmoother_ = std::make_unique<VerticalSmoother>(longestLine);
    smoothingColumns_ = false;
    trellis_ = std::make_unique<TrellisDemodulator>(workingRate_, longestLine);
    trellisSmoothing_ = std::make_unique<SmoothingFilter>(smoothingShape_, workingRate_);
    trellisColumns_ = std::make_unique<VerticalSmoother>(longestLine);
    trellisDetail_ = std::make_unique<DetailKeeper>(workingRate_, longestLine, kTrellisDetail);
    trellisDeciding_ = trellisKeepingDetail_ = false;
    processedUntil_ = streamIndex_;
    rawSampler_ = std::make_unique<RawSampler>(workingRate_, decimation_);
    rawSampler_->setRawPerColumn(assembler_.geometry().slant);
    rawSampler_->beginPicture(static_cast<double>(streamIndex_));
    clearPending();
    events_.clear();
    if (satellite_)
        satellite_->reset(rate);
    logLine("Decoding audio at " + std::to_string(static_cast<int64_t>(rate)) + " Hz");
}

size_t FaxDecoder::process(const int16_t *samples, size_t count, double rate, bool pauseAfterFinish)
{
    configureFor(rate);
    // A recording is decoded chunk by chunk of its own stream, however the
    // caller cuts it: samples short of a whole chunk wait for the next call
    // (or the flush at its end), and the picture is written only before each
    // chunk, so the picture is the same for any blocks. Live audio is decoded
    // as it comes, to its last sample.
    const bool recording = pauseAfterFinish;
    size_t consumed = 0;
    while (true) {
        if (audio_.size() == kChunk || (!recording && consumed == count && !audio_.empty())) {
            if (!drain(pauseAfterFinish, lookAhead()) && pauseAfterFinish)
                break;
            decodeHeldAudio();
        }
        if (consumed == count)
            break;
        const size_t held = audio_.size();
        const size_t n = std::min(kChunk - held, count - consumed);
        audio_.resize(held + n);
        for (size_t i = 0; i < n; ++i)
            audio_[held + i] = static_cast<float>(samples[consumed + i]) * (1.0f / 32768.0f);
        consumed += n;
    }
    if (!recording)
        drain(pauseAfterFinish, lookAhead());
    return consumed;
}

bool FaxDecoder::flush(bool pauseAfterFinish)
{
    if (!audio_.empty()) { // the recording's last samples, short of a chunk
        if (!drain(pauseAfterFinish, lookAhead()) && pauseAfterFinish)
            return false;
        decodeHeldAudio();
    }
    return drain(pauseAfterFinish, 0);
}

void FaxDecoder::decodeHeldAudio()
{
    if (audio_.empty())
        return;
    if (satelliteLines())
        decodeSatellite(audio_.data(), audio_.size());
    else
        demodulate(audio_.data(), audio_.size());
    audio_.clear();
}

void FaxDecoder::demodulate(const float *audio, size_t count)
{
    demodulated_.clear();
    demodulator_->process(audio, count, demodulated_);
    size_t before = events_.size();
    detector_->process(demodulated_.baseband.data(), demodulated_.luminance.data(), demodulated_.baseband.size(),
                       streamIndex_, events_);
    if (events_.size() != before) {
        // A start signal tells the mistuning: the channel narrows around it
        // from now on (the picture's luminance is corrected when it begins).
        for (size_t i = before; i < events_.size(); ++i)
            if (events_[i].kind == ControlEvent::Kind::StartEnded) {
                const double bias = std::clamp(events_[i].luminanceBias, -kMaxBias, kMaxBias);
                demodulator_->setMistuning(bias * kShiftHz);
                trellis_->setBias(static_cast<float>(bias));
            }
        std::stable_sort(events_.begin(), events_.end(),
                         [](const ControlEvent &a, const ControlEvent &b) { return a.sample < b.sample; });
    }
    const std::vector<float> &luminance = demodulated_.luminance;
    for (const ImpulseBlanker::Span &spoiled : demodulated_.spoiled)
        concealer_.mark({streamIndex_ + spoiled.begin, streamIndex_ + spoiled.end});
    streamIndex_ += static_cast<int64_t>(luminance.size());
    pending_.insert(pending_.end(), luminance.begin(), luminance.end());
    pendingBaseband_.insert(pendingBaseband_.end(), demodulated_.baseband.begin(), demodulated_.baseband.end());
    // The program's smoothing, where it has sent one, is no longer plain.
    const bool smoothed = smoothing_->tapCount() > 1;
    for (uint8_t plain : demodulated_.plain)
        pendingPlain_.push_back(smoothed ? 0 : plain);
    // Waiting, with no start signal heard, nothing becomes picture: the
    // signal is only kept, and made picture once a picture begins. A start
    // signal's picture begins at its end: the picture's blocks run from
    // while it is heard, so they know the signal by then.
    if (stateMachine_.receiving() || detector_->hearingStart())
        processPicture();
}

void FaxDecoder::processPicture()
{
    // Everything demodulated since the picture's blocks last ran, as far as
    // it is still kept; across a gap what they knew of the lines is stale.
    const int64_t pendingStart = pendingStartIndex();
    if (processedUntil_ < pendingStart)
        trellisDeciding_ = trellisKeepingDetail_ = keepingDetail_ = smoothingColumns_ = false;
    const int64_t from = std::max(processedUntil_, pendingStart);
    if (from >= streamIndex_)
        return;
    const auto offset = static_cast<size_t>(from - pendingStart);
    const auto count = static_cast<size_t>(streamIndex_ - from);
    float *luminance = pending_.data() + offset;
    keepDetail(luminance, pendingBaseband_.data() + offset, count);
    smoothAlongColumns(luminance, count);
    smoothing_->process(luminance, count);
    decideByTrellis(pendingBaseband_.data() + offset, count, from);
    processedUntil_ = streamIndex_;
}

void FaxDecoder::decideByTrellis(const std::complex<float> *baseband, size_t count, int64_t firstIndex)
{
    // Its decisions come kDecisionDelay samples late; they take the place of
    // the luminance there, which the look-ahead has kept back.
    if (demodulator_->signalToNoiseDb() >= (trellisDeciding_ ? kTrellisUntilDb : kTrellisBelowDb)) {
        trellisDeciding_ = false;
        return;
    }
    if (!trellisDeciding_) {
        trellis_->reset();
        trellisColumns_->reset();
        trellisKeepingDetail_ = false;
    }
    trellisDeciding_ = true;
    trellis_->setLineLength(lineSamples());
    trellis_->setSignalToNoise(demodulator_->signalToNoiseDb());
    const int64_t seenBefore = trellis_->seen();
    trellisOrigin_ = firstIndex - seenBefore;
    decided_.assign(count, 0.0f);
    trellis_->process(baseband, count, decided_.data());
    // The first kDecisionDelay samples after a reset have no decision.
    const int64_t undecided =
        std::max<int64_t>(0, static_cast<int64_t>(TrellisDemodulator::kDecisionDelay) - seenBefore);
    if (undecided >= static_cast<int64_t>(count))
        return;
    float *fresh = decided_.data() + undecided;
    const size_t freshCount = count - static_cast<size_t>(undecided);
    const int64_t firstDecided = firstIndex + undecided - static_cast<int64_t>(TrellisDemodulator::kDecisionDelay);
    keepTrellisDetail(fresh, freshCount, firstDecided);
    // Where the lines repeat, what is left of the noise averages out over them.
    trellisColumns_->setLineLength(lineSamples());
    trellisColumns_->process(fresh, freshCount);
    trellisSmoothing_->process(fresh, freshCount);
    const int64_t pendingStart = pendingStartIndex();
    for (size_t k = 0; k < freshCount; ++k) {
        const int64_t at = firstDecided + static_cast<int64_t>(k);
        if (at >= pendingFirstIndex_) {
            pending_[static_cast<size_t>(at - pendingStart)] = fresh[k];
            pendingPlain_[static_cast<size_t>(at - pendingStart)] = 0;
        }
    }
}

void FaxDecoder::keepTrellisDetail(float *decided, size_t count, int64_t firstIndex)
{
    // The decisions lie in the kept channel (one that reached back before
    // it comes only after a gap, which starts the trellis afresh).
    const int64_t pendingStart = pendingStartIndex();
    const bool wanted = demodulator_->signalToNoiseDb() >= kTrellisDetailFromDb && firstIndex >= pendingStart;
    giveBackDetail(*trellisDetail_, trellisKeepingDetail_, wanted, decided,
                   wanted ? pendingBaseband_.data() + (firstIndex - pendingStart) : nullptr, count);
}

void FaxDecoder::keepDetail(float *luminance, const std::complex<float> *baseband, size_t count)
{
    // Only where the noise has narrowed the channel is there detail to give
    // back, and only while the whole channel is above the discriminator's
    // threshold (below it, its clicks are no detail).
    const NoiseAdaptation &adaptation = demodulator_->adaptation();
    const bool narrowed = adaptation.bandwidthHz < NoiseAdaptation::kFullBandwidthHz || adaptation.halfWidth > 0.0 ||
        adaptation.medianHalf > 0;
    giveBackDetail(*detailKeeper_, keepingDetail_, narrowed && demodulator_->signalToNoiseDb() >= kDetailFromDb,
                   luminance, baseband, count);
}

void FaxDecoder::giveBackDetail(DetailKeeper &keeper, bool &keeping, bool wanted, float *luminance,
                                const std::complex<float> *baseband, size_t count)
{
    if (!wanted) {
        keeping = false;
        return;
    }
    if (!keeping)
        keeper.reset(); // what it knew of the lines is stale
    keeping = true;
    keeper.setLineLength(lineSamples());
    keeper.process(luminance, baseband, count);
}

void FaxDecoder::smoothAlongColumns(float *luminance, size_t count)
{
    // The noise the narrowed channel leaves averages out over the lines.
    const NoiseAdaptation &adaptation = demodulator_->adaptation();
    if (adaptation.bandwidthHz >= NoiseAdaptation::kFullBandwidthHz) {
        smoothingColumns_ = false;
        return;
    }
    if (!smoothingColumns_)
        verticalSmoother_->reset();
    smoothingColumns_ = true;
    verticalSmoother_->setLineLength(lineSamples());
    verticalSmoother_->process(luminance, count);
}

double FaxDecoder::lineSamples() const
{
    // The lines as the painter lays them out (the slant corrects the sound card's clock,
    // and the sender's own line length, where its phasing lines showed it).
    const double scale = rawSampler_ ? rawSampler_->lineScale() : 1.0;
    return workingRate_ * 60.0 / (decimation_ == 2 ? 60.0 : 120.0) * assembler_.geometry().slant / kRawPerColumn *
        scale;
}

void FaxDecoder::decodeSatellite(const float *audio, size_t count)
{
    satelliteLines_.clear();
    satellite_->process(audio, count, satelliteLines_);
    takeSatelliteLines(satelliteLines_);
}

void FaxDecoder::finishSatellite()
{
    satelliteLines_.clear();
    satellite_->finish(satelliteLines_);
    takeSatelliteLines(satelliteLines_);
}

void FaxDecoder::takeSatelliteLines(const std::vector<uint8_t> &lines)
{
    for (size_t at = 0; at + kColumns <= lines.size(); at += kColumns) {
        if (stateMachine_.receiving()) {
            assembler_.appendLine(lines.data() + at);
            if (assembler_.full())
                finishFullPicture();
        } else if (stateMachine_.waitsToGoOn()) {
            // The picture that goes on from the full one begins with them.
            linesAfterFull_.insert(linesAfterFull_.end(), lines.begin() + static_cast<std::ptrdiff_t>(at),
                                   lines.begin() + static_cast<std::ptrdiff_t>(at + kColumns));
        }
    }
}

size_t FaxDecoder::lookAhead() const
{
    // The raw sampler reads a few samples beyond the last it writes, the
    // trellis decides samples a little after they come, and a crash's mark
    // is taken over once the samples after it are known.
    const auto least =
        static_cast<int64_t>((rawSampler_ ? rawSampler_->reach() + 1 : 0) +
                             (trellisDeciding_ ? TrellisDemodulator::kDecisionDelay : 0) + concealer_.reachAhead());
    const int64_t undecided = detector_ ? streamIndex_ - detector_->undecidedFrom() : 0;
    return static_cast<size_t>(
        std::clamp(undecided, least, std::max(least, static_cast<int64_t>(seconds(kMaxLookAheadSeconds)))));
}

bool FaxDecoder::waitsForProgram(bool pauseAfterFinish, size_t keepBack) const
{
    // A finished picture stays in the buffers until the program has seen it;
    // its start stays with it, so a program that polls late still phases it
    // there before it saves it. Nothing waits for a start to be read.
    if (!latches_.finishedUnseen())
        return false;
    return pauseAfterFinish || pendingCount() < keepBack + seconds(kLiveHoldSeconds);
}

bool FaxDecoder::drain(bool pauseAfterFinish, size_t keepBack)
{
    while (true) {
        if (waitsForProgram(pauseAfterFinish, keepBack)) {
            forgetWrittenSamples();
            return false;
        }
        apply(stateMachine_.resume());
        int64_t position = pendingFirstIndex_;
        if (applyDueEvent(position))
            continue;
        if (pendingCount() <= keepBack)
            break;
        size_t run = pendingCount() - keepBack;
        if (!events_.empty())
            run = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(run), events_.front().sample - position));
        writePicture(run);
        pendingRead_ += run;
        pendingFirstIndex_ += static_cast<int64_t>(run);
    }
    forgetWrittenSamples();
    return true;
}

void FaxDecoder::forgetWrittenSamples()
{
    // The raw sampler reads a few samples back from where it writes, the
    // phasing lines may move it back, and a picture may begin a little way back.
    // Dropped only once as much again has been written, so that each sample
    // is moved once or twice at most.
    size_t reach = rawSampler_
        ? rawSampler_->reach() + 1 + static_cast<size_t>(phasingAligner_.maxShift() * rawSampler_->step())
        : 0;
    size_t kept = std::max(reach, seconds(kRewindSeconds));
    if (pendingRead_ <= 2 * kept || pendingRead_ <= pending_.size() / 2)
        return;
    dropPending(pendingRead_ - kept);
}

void FaxDecoder::dropPending(size_t count)
{
    const auto drop = static_cast<std::ptrdiff_t>(count);
    pending_.erase(pending_.begin(), pending_.begin() + drop);
    pendingBaseband_.erase(pendingBaseband_.begin(), pendingBaseband_.begin() + drop);
    pendingPlain_.erase(pendingPlain_.begin(), pendingPlain_.begin() + drop);
    pendingRead_ -= count;
    concealer_.forgetBefore(pendingStartIndex());
}

void FaxDecoder::clearPending()
{
    pending_.clear();
    pendingBaseband_.clear();
    pendingPlain_.clear();
    pendingRead_ = 0;
    pendingFirstIndex_ = streamIndex_;
    concealer_.clear();
}

bool FaxDecoder::applyDueEvent(int64_t position)
{
    if (events_.empty() || events_.front().sample > position)
        return false;
    ControlEvent event = events_.front();
    bool keep = false;
    if (event.kind == ControlEvent::Kind::StartEnded) {
        FaxTransition transition = event.wentOn ? stateMachine_.onStartSignalWentOn() : stateMachine_.onStartSignal();
        startEndSharp_ = event.sharpEnd;
        keep = transition.latchFinished; // the same start then begins the next picture
        if (transition.beginPicture) {
            luminanceBias_ = static_cast<float>(std::clamp(event.luminanceBias, -kMaxBias, kMaxBias));
            rewindTo(event.sample); // the end of a start signal is known a little after it
        }
        apply(transition);
    } else {
        if (stateMachine_.autoMode() && stateMachine_.receiving())
            placeByTheStop(event);
        apply(stateMachine_.onStopSignal());
    }
    if (!keep)
        events_.erase(events_.begin());
    return true;
}

void FaxDecoder::placeByTheStop(const ControlEvent &stop)
{
    // Only a picture whose start was not seen plainly, placed by its
    // phasing lines, and a stop seen plainly setting in. Not a picture
    // whose first phasing line showed the pulse beginning it plainly: the
    // other convention's rows then lie half a pulse late, where a fade
    // that hides a stop's first moments puts its onset.
    if (!rawSampler_ || startEndSharp_ || !phasingAligner_.pastPhasingLines() || !stop.sharpBegin ||
        phasingAligner_.sawPulseBeginTheLine())
        return;
    // Where the stop begins against the rows' starts, in columns.
    const double slant = assembler_.geometry().slant;
    const double column =
        (static_cast<double>(stop.sample) - rawSampler_->pictureStart()) / (rawSampler_->step() * slant);
    const double fromRowStart = column - kColumns * std::round(column / kColumns);
    // Where it would begin had the phasing lines been read in the other
    // convention: a picture taken to begin at the pulse lies half a pulse
    // early, one taken to begin halfway through it half a pulse late.
    const double early = phasingAligner_.tookPulseCentred() ? -1.0 : 1.0;
    const double otherRowStart = early * phasingAligner_.halfPulse() / slant;
    if (std::fabs(fromRowStart - otherRowStart + kStopPlacedEarlyColumns) > kStopReachColumns)
        return;
    const auto move = static_cast<int64_t>(std::lround(early * phasingAligner_.halfPulse()));
    assembler_.moveAlongSignal(move);
    logLine("Stop signal moves the picture " + std::to_string(move) + " samples");
}

void FaxDecoder::rewindTo(int64_t sample)
{
    const int64_t kept = static_cast<int64_t>(pendingRead_) - static_cast<int64_t>(rawSampler_->reach());
    const int64_t back = std::clamp<int64_t>(pendingFirstIndex_ - sample, 0, std::max<int64_t>(kept, 0));
    pendingRead_ -= static_cast<size_t>(back);
    pendingFirstIndex_ -= back;
}

void FaxDecoder::writePicture(size_t count)
{
    if (!stateMachine_.receiving())
        return;
    processPicture();
    concealCrashes(count);
    rawBytes_.clear();
    rawSampler_->produce(pendingView(), pendingFirstIndex_ + static_cast<int64_t>(count), luminanceBias_, rawBytes_);
    assembler_.appendRaw(rawBytes_.data(), rawBytes_.size());
    if (std::optional<double> early = phasingAligner_.add(rawBytes_.data(), rawBytes_.size())) {
        rawSampler_->moveBy(*early * rawSampler_->step());
        logLine("Phasing lines move the picture " + std::to_string(std::lround(*early)) + " samples");
    }
    // As soon as the phasing lines that placed the picture are over (the
    // fold's last refinement of the place comes with their end), it may
    // follow them.
    if (measuringLines_ && phasingAligner_.pastPhasingLines()) {
        measuringLines_ = false;
        followSendersLines();
    }
    if (assembler_.full())
        finishFullPicture();
}

void FaxDecoder::followSendersLines()
{
    const double laidOut = phasingAligner_.lineSamples();
    const std::optional<LinePeriodFit::Correction> correction =
        LinePeriodFit::fit(phasingAligner_.linePlaces(), laidOut);
    if (!correction)
        return;
    // The phasing lines placed the picture where they showed the pulse on
    // average, on their mean line: by now the sender's lines lie that many
    // lines' difference on. From here on each line is taken at their length.
    const double drift = correction->perLine * (phasingAligner_.nextLine() - correction->meanLine);
    rawSampler_->moveBy(drift * rawSampler_->step());
    rawSampler_->setLineScale(rawSampler_->lineScale() * (1.0 + correction->perLine / laidOut));
    const double ppm = 1e6 * correction->perLine / laidOut;
    logLine("The sender's lines are " + std::to_string(std::lround(std::fabs(ppm))) + " ppm " +
            (ppm < 0.0 ? "shorter" : "longer") + " than the slant lays them out (" + std::to_string(correction->lines) +
            " phasing lines): the picture follows them");
}

void FaxDecoder::concealCrashes(size_t count)
{
    const int64_t pendingStart = pendingStartIndex();
    const int64_t read = pendingFirstIndex_ + static_cast<int64_t>(count + rawSampler_->reach() + 1);
    concealer_.conceal(pending_.data(), pendingPlain_.data(), pendingStart, pending_.size(), read, lineSamples());
    // The trellis follows the line before as it decided it: the next line
    // follows what was painted over instead of the grey it held in the gap.
    if (!trellisDeciding_)
        return;
    for (const ImpulseBlanker::Span &span : concealer_.concealed())
        for (int64_t at = span.begin; at < span.end; ++at)
            trellis_->amendDecided(at - trellisOrigin_, pending_[static_cast<size_t>(at - pendingStart)]);
}

RawSampler::View FaxDecoder::pendingView() const
{
    RawSampler::View view;
    view.luminance = pending_.data();
    view.first = pendingStartIndex();
    view.size = pending_.size();
    view.baseband = pendingBaseband_.data();
    view.plain = pendingPlain_.data();
    return view;
}

std::vector<uint8_t> FaxDecoder::rawBeforePicture(size_t count)
{
    // As the raw sampler takes them, from a copy of it set that much earlier.
    std::vector<uint8_t> before;
    RawSampler earlier(*rawSampler_);
    const double start = rawSampler_->pictureStart();
    earlier.beginPicture(start - static_cast<double>(count) * rawSampler_->step());
    earlier.produce(pendingView(), static_cast<int64_t>(std::ceil(start)), luminanceBias_, before);
    before.resize(std::min(before.size(), count));
    return before;
}

void FaxDecoder::apply(const FaxTransition &transition)
{
    if (wasReceiving_ && !stateMachine_.receiving())
        assembler_.endPicture();
    wasReceiving_ = stateMachine_.receiving();
    if (transition.latchFinished)
        reportFinished();
    if (transition.beginPicture) {
        const bool follows = transition.followsFull && audioGoesOnFromFull_;
        beginPicture(follows);
        // A start signal's end places the picture only roughly; its phasing
        // lines, when it has them, place it exactly. Other starts are anywhere.
        if (transition.byStartSignal) {
            // Its lines as the painter lays them out.
            const double slant = assembler_.geometry().slant;
            phasingAligner_.setLine(slant * kColumns, RawSampler::contentLead(slant));
            measuringLines_ = true;
            phasingAligner_.begin(maxStartShift(demodulator_ ? demodulator_->signalToNoiseDb() : 0.0), startEndSharp_,
                                  rawSampler_ ? rawBeforePicture(phasingAligner_.onsetLead()) : std::vector<uint8_t>{});
        } else {
            phasingAligner_.cancel();
            measuringLines_ = false;
        }
        logLine(transition.sameStart ? "The start signal went on after a fade: the picture begins again"
                    : follows        ? "The next picture goes on from the full one"
                                     : "New picture begins");
        // Whatever began it; the picture after a full one began as that one finished.
        if (!transition.sameStart)
            latches_.latchStart(follows ? finishedAt_ : unixSecondsNow(), begunBy(transition));
    }
    if (transition.byStartSignal && !transition.sameStart) {
        startShownUntilNs_.store(steadyNs() + std::chrono::nanoseconds(kStartShown).count(), std::memory_order_release);
        logLine("Start signal detected");
    }
    publishStatus();
    // Last, so that they may fill this picture too.
    if (!linesAfterFull_.empty() && stateMachine_.receiving())
        takeSatelliteLines(std::exchange(linesAfterFull_, {}));
}

const char *FaxDecoder::begunBy(const FaxTransition &transition) const
{
    if (transition.byStartSignal)
        return "start signal";
    if (transition.followsFull)
        return "full picture";
    return stateMachine_.resumedPicture() ? "free run" : "Start";
}

void FaxDecoder::beginPicture(bool followsFull)
{
    // A picture that goes on from a full one begins where that one's rows
    // end: no sample between them is lost and its columns lie where the full
    // picture's did. The raw sampler goes back to that point of the signal
    // kept; the satellite lines that came past the full picture are its first.
    const double span = assembler_.rawSpan();
    assembler_.beginPicture();
    if (!followsFull)
        linesAfterFull_.clear();
    if (rawSampler_ && !followsFull)
        rawSampler_->setLineScale(1.0); // until the new picture's phasing lines show otherwise
    if (rawSampler_ && !satelliteLines())
        rawSampler_->beginPicture(followsFull ? rawSampler_->pictureStart() + span * rawSampler_->step()
                                              : static_cast<double>(pendingFirstIndex_) + kFirstRawSampleAfter);
}

void FaxDecoder::finishFullPicture()
{
    audioGoesOnFromFull_ = true;
    apply(stateMachine_.onPictureFull());
}

void FaxDecoder::reportFinished()
{
    const std::string lines = std::to_string(assembler_.lineCount()) + " lines";
    const bool worthReporting =
        !stateMachine_.freeRunBetweenFaxes() || assembler_.full() || assembler_.lineCount() >= kLeastFreeRunRows;
    if (!worthReporting) {
        logLine("Free run between faxes ended after " + lines);
        return;
    }
    finishedPicture_ = assembler_.picture();
    finishedAt_ = unixSecondsNow();
    latches_.latchFinished(finishedAt_);
    logLine("Fax finished after " + lines);
}

void FaxDecoder::publishStatus()
{
    publishedAuto_.store(stateMachine_.autoMode(), std::memory_order_release);
    publishedStatus_.store(stateMachine_.status(), std::memory_order_release);
}

} // namespace dvd
