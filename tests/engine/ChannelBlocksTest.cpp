// The blocks between the audio and the discriminator: the crash blanker, the
// running mean taken off the audio, the decimating mixer, the noise-adaptive
// channel and the signal-to-noise meter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <optional>
#include <random>
#include <vector>

#include "AdaptiveChannel.h"
#include "DecimatingMixer.h"
#include "EngineConstants.h"
#include "ImpulseBlanker.h"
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

// The crash blanker a sample at a time, as it was first written: two running
// powers, one a chain of dependent steps through the other's decisions.
class PlainBlanker {
public:
    explicit PlainBlanker(double rate)
        : smoothing_(smoothingOver(0.01, rate)), recentSmoothing_(smoothingOver(0.0005, rate)),
          guard_(static_cast<int>(std::ceil(0.0006 * rate))), longest_(static_cast<int>(std::ceil(0.008 * rate)))
    {
    }

    std::vector<float> process(const std::vector<float> &audio)
    {
        std::vector<float> out(audio.size());
        gapAt.assign(audio.size(), 0);
        runFrom.assign(audio.size(), -1);
        for (size_t i = 0; i < audio.size(); ++i) {
            const float power = audio[i] * audio[i];
            recentPower_ += recentSmoothing_ * (power - recentPower_);
            if (power_ > 0.0f && power > 20.0f * power_) {
                zeroFor_ = guard_;
                zeroed(i);
            } else if (zeroFor_ > 0) {
                --zeroFor_;
                zeroed(i);
            } else {
                zeroedRun_ = 0;
                power_ = power_ > 0.0f ? power_ + smoothing_ * (power - power_) : power;
                out[i] = audio[i];
            }
            runFrom[i] = zeroedRun_ > 0 ? static_cast<int64_t>(i + 1) - zeroedRun_ : -1;
        }
        // A run the audio ends in has not ended yet.
        std::fill(gapAt.end() - zeroedRun_, gapAt.end(), 0);
        return out;
    }

    int rises = 0;                // zeroed runs too long for a crash, taken up as the level
    std::vector<uint8_t> gapAt;   // 1 for each sample of a crash's gap: zeroed in a run that ended, and was no rise
    std::vector<int64_t> runFrom; // after each sample, where the run of samples zeroed up to it began (-1: none)

private:
    static float smoothingOver(double seconds, double rate)
    {
        return static_cast<float>(1.0 - std::exp(-1.0 / (seconds * rate)));
    }

    void zeroed(size_t i)
    {
        gapAt[i] = 1;
        if (++zeroedRun_ > longest_) {
            std::fill(gapAt.begin() + static_cast<long>(i) - longest_, gapAt.begin() + static_cast<long>(i) + 1, 0);
            power_ = recentPower_;
            zeroFor_ = 0;
            zeroedRun_ = 0;
            ++rises;
        }
    }

    float smoothing_, recentSmoothing_;
    int guard_, longest_;
    float power_ = 0.0f, recentPower_ = 0.0f;
    int zeroFor_ = 0, zeroedRun_ = 0;
};

// Audio the blanker must both follow and cut: silence, then a tone in noise
// through slow 20 dB fades with a stretch of silence, short crashes far above
// it (in troughs and on peaks, some closer together than the blanker's guard),
// single-sample clicks, and steps up (the signal starting out of weak noise,
// a fade ending at once) that it must take up as the level.
std::vector<float> stormyAudio(double rate, uint32_t seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<float> gauss(0.0f, 1.0f);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    std::vector<float> audio(static_cast<size_t>(12.0 * rate));
    for (size_t n = static_cast<size_t>(0.05 * rate); n < audio.size(); ++n) {
        const double t = static_cast<double>(n) / rate;
        const double fade = std::pow(10.0, -std::pow(std::sin(0.4 * t + 0.7 * std::sin(1.3 * t)), 2.0));
        const double step = t < 1.0 ? 0.003 : (t > 7.0 && t < 7.6 ? 0.02 : 1.0);
        const double silent = t > 4.0 && t < 4.1 ? 0.0 : 1.0;
        audio[n] = static_cast<float>(
            silent * (step * fade * std::sin(2.0 * M_PI * 1900.0 * t) + 0.05 * gauss(random) * (t < 1.0 ? 0.1 : 1.0)));
    }
    const auto burstAt = [&](size_t at, size_t length, double height) {
        for (size_t n = at; n < std::min(at + length, audio.size()); ++n)
            audio[n] += static_cast<float>(height * gauss(random));
    };
    for (double t = 1.2; t < 11.8; t += 0.1 + 0.2 * uniform(random)) {
        const auto at = static_cast<size_t>(t * rate);
        const double height = 8.0 * (0.2 + uniform(random));
        burstAt(at, static_cast<size_t>((0.5 + 4.0 * uniform(random)) * rate / 1000.0), height);
        if (uniform(random) < 0.3) // another just after the guard, or within it
            burstAt(at + static_cast<size_t>((1.0 + 2.0 * uniform(random)) * rate / 1000.0), 20, height);
        if (uniform(random) < 0.3)
            audio[at + static_cast<size_t>(0.04 * rate)] = static_cast<float>(5.0 * height);
    }
    return audio;
}

} // namespace

// Block by block, the blanker zeroes exactly the samples the plain one does,
// fed in pieces of any size (single samples, parts of a block, many blocks,
// uneven mixtures): the engine gives the same picture whatever pieces the
// audio comes in. It tells the crashes' gaps among them (not a rise's), and
// no other samples, as each gap ends, and at each piece's end the run of
// zeroed samples it ends in.
TEST(ImpulseBlanker, ZeroesWhatThePlainBlankerDoesInPiecesOfAnySize)
{
    for (double rate : {8000.0, 11025.0, 48000.0}) {
        const std::vector<float> audio = stormyAudio(rate, static_cast<uint32_t>(rate));
        PlainBlanker plain(rate);
        const std::vector<float> expected = plain.process(audio);
        const auto zeroed = std::count(expected.begin(), expected.end(), 0.0f);
        ASSERT_GT(zeroed, static_cast<long>(0.005 * static_cast<double>(audio.size()))) << rate;
        ASSERT_LT(zeroed, static_cast<long>(0.2 * static_cast<double>(audio.size()))) << rate;
        ASSERT_GE(plain.rises, 3) << rate;
        for (const std::vector<size_t> &pieces :
             {std::vector<size_t>{1}, {7}, {4096}, {8}, {333, 1, 8191, 5, 64, 13, 2, 1023}}) {
            dvd::ImpulseBlanker blanker(rate);
            std::vector<float> out(audio.size()), piece;
            std::vector<uint8_t> told(audio.size(), 0);
            for (size_t at = 0, p = 0; at < audio.size(); ++p) {
                const size_t count = std::min(pieces[p % pieces.size()], audio.size() - at);
                blanker.process(audio.data() + at, count, piece);
                std::copy(piece.begin(), piece.end(), out.begin() + static_cast<long>(at));
                for (const dvd::ImpulseBlanker::Span &span : blanker.zeroed()) {
                    ASSERT_TRUE(span.end > span.begin && span.end <= static_cast<int64_t>(at + count))
                        << span.begin << ".." << span.end << " told for samples " << at << ".." << at + count;
                    std::fill(told.begin() + span.begin, told.begin() + span.end, 1);
                }
                const std::optional<dvd::ImpulseBlanker::Span> run = blanker.zeroing();
                const int64_t end = static_cast<int64_t>(at + count);
                ASSERT_EQ(run ? run->begin : -1, plain.runFrom[at + count - 1]) << "run under way at " << end;
                if (run) {
                    ASSERT_EQ(run->end, end);
                }
                at += count;
            }
            const auto differs = std::mismatch(out.begin(), out.end(), expected.begin()).first - out.begin();
            EXPECT_EQ(differs, static_cast<long>(out.size()))
                << rate << " Hz, first of " << pieces.size() << " piece sizes " << pieces.front() << ": "
                << out[differs] << " where the plain blanker gives " << expected[differs];
            const auto toldWrong = std::mismatch(told.begin(), told.end(), plain.gapAt.begin()).first - told.begin();
            EXPECT_EQ(toldWrong, static_cast<long>(told.size()))
                << rate << " Hz, first of " << pieces.size() << " piece sizes " << pieces.front() << ": sample told "
                << int(told[toldWrong]) << ", in a gap " << int(plain.gapAt[toldWrong]);
        }
    }
}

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

// What the meter is told to leave out does not count, whatever it holds: a
// signal at 10 dB whose gaps hold zeros (a crash blanked) reads at every
// stretch as the same signal with its own samples there, where zeros not
// left out read as noise; and a stretch left out almost whole is passed
// over, the ratio kept.
TEST(SignalToNoiseMeter, LeavesOutTheSpansItIsTold)
{
    const double rate = 3675.0;
    const double sigma = std::sqrt(0.5 / 10.0);
    std::mt19937 random(4);
    std::normal_distribution<double> gauss(0.0, 1.0);
    std::vector<std::complex<float>> signal = complexTone(300.0, rate, static_cast<size_t>(2.0 * rate));
    for (std::complex<float> &z : signal)
        z += std::complex<float>(std::complex<double>(sigma * gauss(random), sigma * gauss(random)));
    // Gaps of 20 samples every 100, and from 1.5 s a stretch and more.
    struct Gap {
        int64_t begin, end;
    };
    std::vector<Gap> gaps;
    for (int64_t at = 50; at < static_cast<int64_t>(1.5 * rate); at += 100)
        gaps.push_back({at, at + 20});
    const auto longGap = static_cast<int64_t>(1.5 * rate);
    gaps.push_back({longGap, longGap + static_cast<int64_t>(0.1 * rate)});
    std::vector<std::complex<float>> blanked = signal;
    for (const Gap &gap : gaps)
        std::fill(blanked.begin() + gap.begin, blanked.begin() + gap.end, std::complex<float>{});

    dvd::SignalToNoiseMeter told(rate, 1e6), whole(rate, 1e6), blind(rate, 1e6);
    for (const Gap &gap : gaps) {
        told.leaveOut(gap.begin, gap.end);
        whole.leaveOut(gap.begin, gap.end);
    }
    double lowestBlind = INFINITY;
    for (size_t i = 0; i < signal.size();) {
        const size_t n = told.push(blanked.data() + i, std::min<size_t>(37, signal.size() - i));
        ASSERT_EQ(whole.push(signal.data() + i, n), n);
        ASSERT_EQ(blind.push(blanked.data() + i, n), n);
        i += n;
        ASSERT_EQ(told.ratio(), whole.ratio()) << i;
        ASSERT_EQ(told.stretches(), whole.stretches()) << i;
        if (static_cast<double>(i) > 0.5 * rate && static_cast<double>(i) < 1.5 * rate)
            lowestBlind = std::min(lowestBlind, blind.ratio());
    }
    EXPECT_NEAR(10.0 * std::log10(told.ratio()), 10.0, 1.0);
    EXPECT_LT(10.0 * std::log10(lowestBlind), 7.0) << "zeros not left out read as noise";
    const size_t stretches = static_cast<size_t>(2.0 / dvd::SignalToNoiseMeter::kStretchSeconds);
    EXPECT_EQ(told.stretches(), stretches - 2) << "the stretches within the long gap passed over";
}
