#include "AptDemodulator.h"

#include "AptFormat.h"

#include <liquid/liquid.h>

#include <algorithm>
#include <cmath>

namespace apt {

namespace {

constexpr double kLowestEnvelopeRate = 10000.0;
constexpr double kCutoffHz = 2150.0; // video reaches 2080 Hz; the mixing image starts at 2720 Hz
constexpr double kTransitionHz = 1000.0;
constexpr float kStopBandDb = 50.0f;

unsigned decimationFor(double inputRate)
{
    return std::max(1u, unsigned(inputRate / kLowestEnvelopeRate));
}

unsigned filterLength(double inputRate)
{
    // Kaiser's estimate of the taps needed for the transition band.
    const double taps = (kStopBandDb - 8.0) / (14.36 * kTransitionHz / inputRate) + 1.0;
    return unsigned(std::ceil(taps)) | 1u;
}

} // namespace

AptDemodulator::AptDemodulator(double inputRate) : inputRate_(inputRate), decimation_(decimationFor(inputRate))
{
    const double w = -2.0 * M_PI * kSubcarrierHz / inputRate;
    oscillatorStep_ = std::polar(1.0f, float(w));
    const unsigned taps = filterLength(inputRate);
    std::vector<float> h(taps);
    liquid_firdes_kaiser(taps, float(std::min(0.49, kCutoffHz / inputRate)), kStopBandDb, 0.0f, h.data());
    float sum = 0.0f;
    for (float c : h)
        sum += c;
    for (float &c : h)
        c /= sum;
    lowPass_ = firfilt_crcf_create(h.data(), taps);
}

AptDemodulator::~AptDemodulator()
{
    firfilt_crcf_destroy(lowPass_);
}

void AptDemodulator::process(const float *samples, size_t count, std::vector<float> &envelope)
{
    envelope.reserve(envelope.size() + count / decimation_ + 1);
    for (size_t i = 0; i < count; ++i) {
        firfilt_crcf_push(lowPass_, oscillator_ * samples[i]);
        oscillator_ *= oscillatorStep_;
        if (++samplesSinceRenormalise_ == 1024) {
            oscillator_ /= std::abs(oscillator_);
            samplesSinceRenormalise_ = 0;
        }
        if (++phaseOfDecimation_ < decimation_)
            continue;
        phaseOfDecimation_ = 0;
        std::complex<float> baseband;
        firfilt_crcf_execute(lowPass_, &baseband);
        // Twice the magnitude: the mixing keeps half the amplitude.
        envelope.push_back(2.0f * std::abs(baseband));
    }
}

} // namespace apt
