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

// The phase-locked loop: a second-order loop whose natural frequency moves
// from widest (no lock: pulls in a subcarrier 100 Hz off within half a
// second) to narrowest (firm lock: noise barely moves the phase, a few
// hundredths of a radian at 3 dB) as the lock firms up.
constexpr double kWidestHz = 40.0;
constexpr double kNarrowestHz = 5.0;
constexpr double kNoLock = 0.1;
constexpr double kFirmLock = 0.3;
constexpr double kLoopDamping = 0.707;
constexpr double kLockSeconds = 1.0; // a couple of lines: the lock does not waver with the picture
constexpr double kMaxMistuningHz = 200.0;
constexpr unsigned kSamplesPerGains = 64; // the loop's gains follow the lock this often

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
    // Envelope sample n comes out with input sample (n + 1) D - 1.
    delay_ = ((taps - 1) / 2.0 - (decimation_ - 1)) / decimation_;
    lockSmoothing_ = 1.0 / (kLockSeconds * envelopeRate());
    maxFrequency_ = 2.0 * M_PI * kMaxMistuningHz / envelopeRate();
    const double widest = naturalRadians();
    phaseGain_ = 2.0 * kLoopDamping * widest;
    frequencyGain_ = widest * widest;
}

AptDemodulator::~AptDemodulator()
{
    firfilt_crcf_destroy(lowPass_);
}

double AptDemodulator::mistuningHz() const
{
    return frequency_ * envelopeRate() / (2.0 * M_PI);
}

void AptDemodulator::process(const float *samples, size_t count, std::vector<float> &envelope,
                             std::vector<float> &quadrature)
{
    envelope.reserve(envelope.size() + count / decimation_ + 1);
    quadrature.reserve(quadrature.size() + count / decimation_ + 1);
    for (size_t i = 0; i < count; ++i) {
        firfilt_crcf_push(lowPass_, oscillator_ * samples[i]);
        oscillator_ *= oscillatorStep_;
        if (++samplesSinceRenormalise_ == 1024) {
            oscillator_ /= std::abs(oscillator_);
            carrier_ /= std::abs(carrier_);
            samplesSinceRenormalise_ = 0;
        }
        if (++phaseOfDecimation_ < decimation_)
            continue;
        phaseOfDecimation_ = 0;
        std::complex<float> baseband;
        firfilt_crcf_execute(lowPass_, &baseband);
        track(baseband, envelope, quadrature);
    }
}

double AptDemodulator::lock() const
{
    return totalPower_ > 0.0 ? inPhasePower_ / totalPower_ : 0.0;
}

double AptDemodulator::naturalRadians() const
{
    const double firmness = std::clamp((lock() - kNoLock) / (kFirmLock - kNoLock), 0.0, 1.0);
    return 2.0 * M_PI * (kWidestHz + firmness * (kNarrowestHz - kWidestHz)) / envelopeRate();
}

void AptDemodulator::track(std::complex<float> baseband, std::vector<float> &envelope, std::vector<float> &quadrature)
{
    // Twice the parts: the mixing keeps half the amplitude.
    const std::complex<double> z = 2.0 * std::complex<double>(baseband) * std::conj(carrier_);
    envelope.push_back(float(z.real()));
    quadrature.push_back(float(z.imag()));

    const double inPhase = z.real() * z.real(), quadraturePower = z.imag() * z.imag();
    inPhasePower_ += lockSmoothing_ * (inPhase - quadraturePower - inPhasePower_);
    totalPower_ += lockSmoothing_ * (inPhase + quadraturePower - totalPower_);
    // The sine of the phase error: within a few degrees of lock it is the
    // error itself.
    const double magnitude = std::sqrt(inPhase + quadraturePower);
    const double error = magnitude > 0.0 ? z.imag() / magnitude : 0.0;
    if (++samplesSinceGains_ == kSamplesPerGains) {
        samplesSinceGains_ = 0;
        const double natural = naturalRadians();
        phaseGain_ = 2.0 * kLoopDamping * natural;
        frequencyGain_ = natural * natural;
    }
    frequency_ = std::clamp(frequency_ + frequencyGain_ * error, -maxFrequency_, maxFrequency_);
    // A turn of at most a few tenths of a radian: its sine and cosine to
    // within 1e-4 (the carrier's length is renormalised now and then).
    const double turn = frequency_ + phaseGain_ * error;
    const double square = turn * turn;
    carrier_ *= std::complex<double>(1.0 - 0.5 * square, turn * (1.0 - square / 6.0));
}

} // namespace apt
