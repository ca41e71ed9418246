/*
 * Keeps a ring of the newest audio, sized to a power-of-two FFT length for the sample rate, and on
 * request turns it into dB values at evenly spaced frequencies. append writes the ring under
 * audioMutex_. compute copies the ring, windowed and oldest first, under that same lock, then
 * transforms and reduces it under fftMutex_ alone, so audio can keep arriving during the
 * transform. The FFTW plan and its buffers are remade only when the ring's length changes.
 */
#include "FrequencyAnalyzer.h"

#include <algorithm>
#include <cmath>

#include <fftw3.h>

#include "EngineConstants.h"
#include "FftwPlanner.h"

namespace dvd {

namespace {

constexpr double kBinHz = 10.0;
constexpr size_t kMaxFft = 1 << 16;

} // namespace

bool SpectrumRequest::isValid() const
{
    return points >= 1 && points <= kMaxPoints && std::isfinite(lowHz) && std::isfinite(highHz) && lowHz >= 0.0 &&
        highHz > lowHz && std::isfinite(floorDb) && std::isfinite(ceilingDb) && ceilingDb > floorDb;
}

FrequencyAnalyzer::FrequencyAnalyzer() : history_(fftLengthFor(rate_), 0.0f)
{
    fftwPlannerMutex(); // made first, so it outlives every analyser at exit
}

FrequencyAnalyzer::~FrequencyAnalyzer()
{
    destroyPlan();
}

// Doubles from 256 until a bin (rate / length) is at most 10 Hz or the length reaches 65536: at
// 48000 Hz, 4096 gives 11.7 Hz bins, so 8192 (5.86 Hz) is chosen.
size_t FrequencyAnalyzer::fftLengthFor(double rate)
{
    size_t length = 256;
    while (length < kMaxFft && static_cast<double>(length) * kBinHz < rate)
        length *= 2;
    return length;
}

void FrequencyAnalyzer::append(const int16_t *samples, size_t count, double rate)
{
    std::lock_guard lock(audioMutex_);
    if (rate != rate_) {
        rate_ = rate;
        history_.assign(fftLengthFor(rate), 0.0f);
        writePos_ = 0;
    }
    size_t length = history_.size();
    // Only the newest length samples can stay, so older ones are skipped: 10000 samples into an
    // 8192 ring start at sample 1808. Each run stops at the ring's end, and writing then wraps to
    // 0.
    size_t first = count > length ? count - length : 0;
    while (first < count) {
        size_t run = std::min(count - first, length - writePos_);
        for (size_t i = 0; i < run; ++i)
            history_[writePos_ + i] = static_cast<float>(samples[first + i]) * (1.0f / 32768.0f);
        writePos_ = (writePos_ + run) % length;
        first += run;
    }
}

void FrequencyAnalyzer::ensurePlan(size_t length)
{
    if (length == planLength_)
        return;
    // destroyPlan takes the planner lock itself, so it runs before this function takes that lock;
    // the one lock serialises FFTW planning across all analysers.
    destroyPlan();
    std::lock_guard lock(fftwPlannerMutex());
    fftIn_ = fftwf_alloc_real(length);
    fftOut_ = fftwf_alloc_complex(length / 2 + 1);
    plan_ =
        fftwf_plan_dft_r2c_1d(static_cast<int>(length), fftIn_, static_cast<fftwf_complex *>(fftOut_), FFTW_ESTIMATE);
    planLength_ = length;
    window_.resize(length);
    for (size_t i = 0; i < length; ++i)
        window_[i] =
            static_cast<float>(0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / static_cast<double>(length)));
}

void FrequencyAnalyzer::destroyPlan()
{
    if (!plan_)
        return;
    std::lock_guard lock(fftwPlannerMutex());
    fftwf_destroy_plan(static_cast<fftwf_plan>(plan_));
    fftwf_free(fftIn_);
    fftwf_free(fftOut_);
    plan_ = nullptr;
    fftIn_ = nullptr;
    fftOut_ = nullptr;
    planLength_ = 0;
}

bool FrequencyAnalyzer::compute(const SpectrumRequest &request, double *out)
{
    if (!out || !request.isValid())
        return false;
    // fftMutex_ keeps two computes from sharing the plan's buffers and powerDb_; audioMutex_ is
    // held only while the ring is copied.
    std::lock_guard fftLock(fftMutex_);
    double rate = 0.0;
    {
        std::lock_guard lock(audioMutex_);
        rate = rate_;
        ensurePlan(history_.size());
        size_t length = history_.size();
        for (size_t i = 0; i < length; ++i)
            fftIn_[i] = history_[(writePos_ + i) % length] * window_[i];
    }
    fftwf_execute(static_cast<fftwf_plan>(plan_));

    // A full-scale sine gives |X| = length / 4 through the Hann window.
    auto *bins = static_cast<fftwf_complex *>(fftOut_);
    size_t binCount = planLength_ / 2 + 1;
    double reference = static_cast<double>(planLength_) / 4.0;
    powerDb_.resize(binCount);
    for (size_t k = 0; k < binCount; ++k) {
        double magnitude = std::hypot(bins[k][0], bins[k][1]) / reference;
        powerDb_[k] = 20.0 * std::log10(std::max(magnitude, 1e-12));
    }

    double binHz = rate / static_cast<double>(planLength_);
    double step = request.points > 1 ? (request.highHz - request.lowHz) / static_cast<double>(request.points - 1) : 0.0;
    for (int64_t i = 0; i < request.points; ++i) {
        double centre = request.lowHz + step * static_cast<double>(i);
        // Each point takes the loudest bin within half a step either side of its centre: 0 to 1000
        // Hz over 11 points with 5.86 Hz bins puts 500 Hz over bins 76 to 94. With one point the
        // step is 0, so only the bins around lowHz count.
        auto first = static_cast<size_t>(std::max(0.0, std::floor((centre - step / 2.0) / binHz)));
        auto last = static_cast<size_t>(std::max(0.0, std::ceil((centre + step / 2.0) / binHz)));
        first = std::min(first, binCount - 1);
        last = std::clamp(last, first, binCount - 1);
        double best = *std::max_element(powerDb_.begin() + static_cast<std::ptrdiff_t>(first),
                                        powerDb_.begin() + static_cast<std::ptrdiff_t>(last) + 1);
        out[i] = std::clamp(best, request.floorDb, request.ceilingDb);
    }
    return true;
}

} // namespace dvd
