// The blocks between the audio and the discriminator: the running mean taken
// off the audio, the decimating mixer, the noise-adaptive channel and the
// signal-to-noise meter.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "AdaptiveChannel.h"
#include "DecimatingMixer.h"
#include "EngineConstants.h"
#include "RunningMean.h"
#include "SignalToNoiseMeter.h"

namespace {

std::vector<float> audioTone(double hz, double rate, double seconds)
{
    std::vector<float> audio(static_cast<size_t>(rate * seconds));
    for (size_t n = 0; n < audio.size(); ++n)
        audio[n] = static_cast<float>(std::cos(2.0 * M_PI * hz * static_cast<double>(n) / rate));
    return audio;
}

std::vector<std::complex<float>> complexTone(double hz, double rate, size_t count)
{
    std::vector<std::complex<float>> tone(count);
    for (size_t n = 0; n < count; ++n)
        tone[n] = std::polar(1.0f, static_cast<float>(2.0 * M_PI * hz * static_cast<double>(n) / rate));
    return tone;
}

// Mean magnitude and frequency (from the mean phase step) of the second half.
struct Measured {
    double magnitude = 0.0;
    double hz = 0.0;
};

Measured measure(const std::vector<std::complex<float>> &z, double rate)
{
    Measured m;
    std::complex<double> steps = 0.0;
    size_t from = z.size() / 2;
    for (size_t n = from; n < z.size(); ++n) {
        m.magnitude += std::abs(z[n]);
        steps += std::complex<double>(z[n]) * std::conj(std::complex<double>(z[n - 1]));
    }
    m.magnitude /= static_cast<double>(z.size() - from);
    m.hz = std::arg(steps) * rate / (2.0 * M_PI);
    return m;
}

} // namespace

// Block by block, the running mean is the one-pole's, step for step, in
// pieces of any length (whole blocks, parts of one, one sample).
TEST(RunningMean, TakesOffTheOnePolesMeanInPiecesOfAnyLength)
{
    constexpr float kSmoothing = 0.01f;
    std::mt19937 random(3);
    std::normal_distribution<float> gauss(0.0f, 1.0f);
    std::vector<float> in(4000);
    for (size_t n = 0; n < in.size(); ++n)
        in[n] = 0.3f + gauss(random) + 0.5f * std::sin(0.7f * static_cast<float>(n));
    dvd::RunningMean mean(kSmoothing);
    std::vector<float> out(in.size());
    size_t at = 0;
    for (size_t piece : {1, 7, 8, 9, 100, 13, 16, 3}) {
        mean.remove(in.data() + at, piece, out.data() + at);
        at += piece;
    }
    mean.remove(in.data() + at, in.size() - at, out.data() + at);
    float expected = 0.0f;
    for (size_t n = 0; n < in.size(); ++n) {
        expected += kSmoothing * (in[n] - expected);
        ASSERT_NEAR(out[n], in[n] - expected, 1e-5f) << n;
    }
}

// The centre comes out at 0 Hz and a tone inside the channel keeps its
// frequency, both at unit gain; a tone beyond the channel, which would
// otherwise fold into it, is gone.
TEST(DecimatingMixer, KeepsTheChannelAndRemovesWhatWouldFoldIntoIt)
{
    for (double rate : {8000.0, 11025.0, 48000.0, 192000.0}) {
        ASSERT_GE(dvd::DecimatingMixer(rate, dvd::kCentreHz, 1300.0).outputRate(), dvd::kRawRate) << rate;
        // 2600 Hz off the centre would fold into the channel at the output
        // rate; at 8000 Hz no such audio exists.
        for (auto [offset, gain] : {std::pair{0.0, 1.0}, {-1000.0, 1.0}, {600.0, 1.0}, {2600.0, 0.0}}) {
            if (dvd::kCentreHz + offset >= rate / 2.0)
                continue;
            dvd::DecimatingMixer fresh(rate, dvd::kCentreHz, 1300.0);
            std::vector<float> audio = audioTone(dvd::kCentreHz + offset, rate, 0.5);
            std::vector<std::complex<float>> out;
            fresh.process(audio.data(), audio.size() / 3, out); // in uneven pieces
            fresh.process(audio.data() + audio.size() / 3, audio.size() - audio.size() / 3, out);
            EXPECT_NEAR(static_cast<double>(out.size()), 0.5 * fresh.outputRate(), 1.0) << rate;
            Measured m = measure(out, fresh.outputRate());
            EXPECT_NEAR(m.magnitude, gain, 0.01) << rate << " Hz audio, " << offset << " Hz off the centre";
            if (gain > 0.0) {
                EXPECT_NEAR(m.hz, offset, 0.5) << rate << " Hz audio, " << offset << " Hz off the centre";
            }
        }
    }
}

// Narrowed, the channel keeps what lies inside its bandwidth and stops what
// lies beyond; every bandwidth has the same delay, and the whole channel
// comes out as late.
TEST(AdaptiveChannel, NarrowsToItsBandwidthWithOneDelay)
{
    const double rate = 3675.0;
    for (auto [bandwidth, hz, gain] : {std::tuple{1300.0, 900.0, 1.0},
                                       {500.0, 300.0, 1.0},
                                       {500.0, 900.0, 0.0},
                                       {800.0, -600.0, 1.0},
                                       {800.0, -1200.0, 0.0}}) {
        dvd::AdaptiveChannel channel(rate, 1300.0);
        channel.setBandwidth(bandwidth);
        std::vector<std::complex<float>> in = complexTone(hz, rate, 2000), narrow(in.size()), whole(in.size());
        channel.process(in.data(), in.size(), narrow.data(), whole.data());
        EXPECT_NEAR(measure(narrow, rate).magnitude, gain, 0.02) << bandwidth << " Hz wide, " << hz << " Hz";
        for (size_t n = dvd::AdaptiveChannel::kTaps; n < in.size(); n += 97) {
            EXPECT_EQ(whole[n], in[n - dvd::AdaptiveChannel::kDelay]) << n;
            if (gain > 0.0) {
                EXPECT_LT(std::abs(narrow[n] - in[n - dvd::AdaptiveChannel::kDelay]), 0.03) << n;
            }
        }
    }
}

// The envelope's moments give the signal-to-noise ratio of a frequency-
// modulated signal whatever the picture does to its frequency: here a new
// random frequency every other sample, as fine detail would.
TEST(SignalToNoiseMeter, MeasuresNoiseAndNotPictureContent)
{
    const double rate = 3675.0;
    std::mt19937 random(9);
    std::uniform_real_distribution<double> frequency(-400.0, 400.0);
    std::normal_distribution<double> gauss(0.0, 1.0);
    for (double snrDb : {-3.0, 0.0, 10.0, 20.0}) {
        double sigma = std::sqrt(0.5 / std::pow(10.0, snrDb / 10.0)); // per component, for unit signal power
        dvd::SignalToNoiseMeter meter(rate, 1e6);                     // as for a reader that tells every ratio apart
        std::vector<std::complex<float>> z(static_cast<size_t>(rate));
        double phase = 0.0, hz = 0.0;
        for (size_t n = 0; n < z.size(); ++n) {
            if (n % 2 == 0)
                hz = frequency(random);
            phase += 2.0 * M_PI * hz / rate;
            z[n] = std::complex<float>(std::polar(1.0, phase) +
                                       sigma * std::complex<double>(gauss(random), gauss(random)));
        }
        for (size_t i = 0; i < z.size();)
            i += meter.push(z.data() + i, z.size() - i);
        EXPECT_GE(meter.stretches(), dvd::SignalToNoiseMeter::kStretches);
        EXPECT_NEAR(10.0 * std::log10(meter.ratio()), snrDb, 1.5) << snrDb;
    }
}
