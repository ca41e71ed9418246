#include "FaxDecoder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "EngineConstants.h"
#include "LogBuffer.h"

namespace dvd {

namespace {

constexpr size_t kChunk = 4096;
constexpr double kMaxBias = 150.0 / kShiftHz; // mistuning the start signal may correct
constexpr auto kStartShown = std::chrono::seconds(2);

int64_t steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

size_t lookAheadSamples()
{
    return static_cast<size_t>(FaxDecoder::kLookAheadSeconds * kWorkingRate);
}

size_t liveHoldSamples()
{
    return static_cast<size_t>(FaxDecoder::kLiveHoldSeconds * kWorkingRate);
}

} // namespace

FaxDecoder::FaxDecoder(FaxTimeLatches &latches)
    : latches_(latches), detector_(kWorkingRate),
      smoothing_(std::make_unique<SmoothingFilter>(smoothingShape_, kWorkingRate)),
      rawSampler_(std::make_unique<RawSampler>(RawSampler::decimationForLpm(120)))
{
}

FaxDecoder::~FaxDecoder() = default;

void FaxDecoder::setGeometry(const PaintGeometry &geometry)
{
    const PaintGeometry &current = assembler_.geometry();
    bool unchanged = geometry.slant == current.slant && geometry.offset == current.offset &&
        geometry.type == current.type && geometry.invert == current.invert;
    if (!unchanged)
        assembler_.setGeometry(geometry);
}

void FaxDecoder::setModes(bool autoMode, bool freeRun)
{
    stateMachine_.setModes(autoMode, freeRun);
    apply(stateMachine_.resumeFreeRun());
    publishStatus();
}

bool FaxDecoder::setLpm(int64_t lpm)
{
    unsigned decimation = RawSampler::decimationForLpm(lpm);
    if (decimation == 0)
        return false;
    if (decimation != rawSampler_->decimation())
        rawSampler_ = std::make_unique<RawSampler>(decimation);
    return true;
}

void FaxDecoder::setSmoothing(const SmoothingShape &shape)
{
    smoothingShape_ = shape;
    smoothing_ = std::make_unique<SmoothingFilter>(shape, kWorkingRate);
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
    rawSampler_->beginPicture();
    apply(stateMachine_.onClear());
}

bool FaxDecoder::startShown() const
{
    return status() == FaxStatus::Receiving && steadyNs() < startShownUntilNs_.load(std::memory_order_acquire);
}

void FaxDecoder::configureFor(double rate)
{
    if (rate == inputRate_)
        return;
    inputRate_ = rate;
    demodulator_ = std::make_unique<FmDemodulator>(rate, kWorkingRate);
    if (satellite_)
        satellite_->reset(rate);
    logLine("Decoding audio at " + std::to_string(static_cast<int64_t>(rate)) + " Hz");
}

size_t FaxDecoder::process(const int16_t *samples, size_t count, double rate, bool pauseAfterFinish)
{
    configureFor(rate);
    size_t consumed = 0;
    while (consumed < count) {
        if (!drain(pauseAfterFinish, lookAheadSamples()) && pauseAfterFinish)
            break;
        size_t n = std::min(kChunk, count - consumed);
        audio_.resize(n);
        for (size_t i = 0; i < n; ++i)
            audio_[i] = static_cast<float>(samples[consumed + i]) * (1.0f / 32768.0f);
        if (assembler_.geometry().type == FaxType::Satellite && satellite_)
            decodeSatellite(audio_.data(), n);
        else
            demodulate(audio_.data(), n);
        consumed += n;
    }
    drain(pauseAfterFinish, lookAheadSamples());
    return consumed;
}

bool FaxDecoder::flush(bool pauseAfterFinish)
{
    return drain(pauseAfterFinish, 0);
}

void FaxDecoder::demodulate(const float *audio, size_t count)
{
    demodulated_.clear();
    demodulator_->process(audio, count, demodulated_);
    std::vector<float> &luminance = demodulated_.luminance;
    smoothing_->process(luminance.data(), luminance.size());
    rawSampler_->filter(luminance.data(), luminance.size());
    size_t before = events_.size();
    detector_.process(demodulated_.wideLuminance.data(), demodulated_.baseband.data(), luminance.size(), streamIndex_,
                      events_);
    if (events_.size() != before) {
        // The picture's own low-pass delays it against the control signals.
        for (size_t i = before; i < events_.size(); ++i)
            events_[i].sample += static_cast<int64_t>(rawSampler_->delay());
        std::stable_sort(events_.begin(), events_.end(),
                         [](const ControlEvent &a, const ControlEvent &b) { return a.sample < b.sample; });
    }
    streamIndex_ += static_cast<int64_t>(luminance.size());
    pending_.insert(pending_.end(), luminance.begin(), luminance.end());
}

void FaxDecoder::decodeSatellite(const float *audio, size_t count)
{
    rawBytes_.clear();
    satellite_->process(audio, count, rawBytes_);
    if (stateMachine_.receiving())
        assembler_.appendRaw(rawBytes_.data(), rawBytes_.size());
    if (stateMachine_.receiving() && assembler_.full())
        apply(stateMachine_.onPictureFull());
}

bool FaxDecoder::waitsForProgram(bool pauseAfterFinish, size_t keepBack) const
{
    if (!latches_.finishedUnseen() && !latches_.startUnseen())
        return false;
    return pauseAfterFinish || pendingCount() < keepBack + liveHoldSamples();
}

bool FaxDecoder::drain(bool pauseAfterFinish, size_t keepBack)
{
    while (true) {
        if (waitsForProgram(pauseAfterFinish, keepBack))
            return false;
        apply(stateMachine_.resumeFreeRun());
        int64_t position = pendingFirstIndex_;
        if (applyDueEvent(position))
            continue;
        if (pendingCount() <= keepBack)
            break;
        size_t run = pendingCount() - keepBack;
        if (!events_.empty())
            run = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(run), events_.front().sample - position));
        writePicture(pending_.data() + pendingRead_, run);
        pendingRead_ += run;
        pendingFirstIndex_ += static_cast<int64_t>(run);
    }
    if (pendingRead_ > pending_.size() / 2) {
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(pendingRead_));
        pendingRead_ = 0;
    }
    return true;
}

bool FaxDecoder::applyDueEvent(int64_t position)
{
    if (events_.empty() || events_.front().sample > position)
        return false;
    ControlEvent event = events_.front();
    bool keep = false;
    if (event.kind == ControlEvent::Kind::StartEnded) {
        FaxTransition transition = stateMachine_.onStartSignal();
        keep = transition.latchFinished; // the same start then begins the next picture
        if (transition.beginPicture)
            luminanceBias_ = static_cast<float>(std::clamp(event.luminanceBias, -kMaxBias, kMaxBias));
        apply(transition);
    } else {
        apply(stateMachine_.onStopSignal());
    }
    if (!keep)
        events_.erase(events_.begin());
    return true;
}

void FaxDecoder::writePicture(const float *luminance, size_t count)
{
    if (!stateMachine_.receiving())
        return;
    rawBytes_.clear();
    rawSampler_->process(luminance, count, luminanceBias_, rawBytes_);
    assembler_.appendRaw(rawBytes_.data(), rawBytes_.size());
    if (assembler_.full())
        apply(stateMachine_.onPictureFull());
}

void FaxDecoder::apply(const FaxTransition &transition)
{
    if (wasReceiving_ && !stateMachine_.receiving())
        assembler_.endPicture();
    wasReceiving_ = stateMachine_.receiving();
    if (transition.latchFinished) {
        latches_.latchFinished(unixSecondsNow());
        logLine("Fax finished after " + std::to_string(assembler_.lineCount()) + " lines");
    }
    if (transition.beginPicture) {
        assembler_.beginPicture();
        rawSampler_->beginPicture();
        logLine("New picture begins");
    }
    if (transition.latchStart) {
        latches_.latchStart(unixSecondsNow());
        startShownUntilNs_.store(steadyNs() + std::chrono::nanoseconds(kStartShown).count(), std::memory_order_release);
        logLine("Start signal detected");
    }
    publishStatus();
}

void FaxDecoder::publishStatus()
{
    publishedAuto_.store(stateMachine_.autoMode(), std::memory_order_release);
    publishedStatus_.store(stateMachine_.status(), std::memory_order_release);
}

} // namespace dvd
