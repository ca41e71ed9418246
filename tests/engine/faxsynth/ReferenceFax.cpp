/*
 * Holds a second radiofax encoder, a demodulator told where each element lies, and two test
 * pictures. Keying maps any instant to the keyed frequency and the time it holds until, its
 * sections running in order from lead silence through start, phasing, an optional white line,
 * picture, stop and black to a silent tail. encodeIndependently walks the samples through it,
 * accumulating the carrier's phase. IdealTimingDemodulator keeps the unwrapped phase of the
 * mixed-down, low-passed audio at each sample, so meanHz is a phase difference over a time and
 * picture maps each element's mean frequency to grey. detailedChart's generator has a fixed seed,
 * so it draws the same chart every time.
 */
#include "ReferenceFax.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>

namespace faxsynth {

namespace {

constexpr double kBlack = 1500.0;
constexpr double kWhite = 2300.0;
constexpr double kLeadSeconds = 1.0;   // silence before the start signal
constexpr double kTailSeconds = 0.5;   // silence at the end
constexpr double kBlackSeconds = 10.0; // black after the stop signal
constexpr double kAmplitude = 0.45;
constexpr double kPulseShare = 0.05; // of a line
constexpr double kStopHz = 450.0;
// A quantised oscillator's steps a turn: its frequencies are whole multiples
// of the sample rate over this.
constexpr double kOscillatorSteps = 8192.0;
// Where a sample's frequency is read when it is held over the sample: just
// after its instant, so that rounding never reads the element before.
constexpr double kJustAfter = 1e-6; // of a sample

// The keyed frequency from `time` on, and until when it holds.
struct Segment {
    double hz;
    double until;
};

class Keying {
public:
    // Each boundary is the previous one plus its section's length, so they lie in time order,
    // which keyed relies on. picture_ is a reference, so the picture must outlive the Keying.
    Keying(const Picture &picture, const FaxParams &params, const EncoderStyle &style)
        : picture_(picture), params_(params), style_(style), line_(lineSeconds(params, style)),
          element_(line_ / picture.width)
    {
        startEnd_ = kLeadSeconds + params.startSeconds;
        phasingEnd_ = startEnd_ + params.phasingLines * line_;
        pictureBegin_ = phasingEnd_ + (style.whiteLineAfterPhasing ? line_ : 0.0);
        stopBegin_ = pictureBegin_ + picture.height * line_;
        stopEnd_ = stopBegin_ + params.stopSeconds;
        blackEnd_ = stopEnd_ + kBlackSeconds;
        end_ = blackEnd_ + kTailSeconds;
    }

    // At 120 lpm and 11025 Hz a line is 0.5 s, or with wholeSampleLines floor(5512.5) = 5512
    // samples, about 0.499955 s.
    static double lineSeconds(const FaxParams &params, const EncoderStyle &style)
    {
        const double seconds = 60.0 / params.lpm;
        return style.wholeSampleLines ? std::floor(seconds * params.sampleRate) / params.sampleRate : seconds;
    }

    double pictureBegin() const { return pictureBegin_; }
    double end() const { return end_; }

    // Frequency 0 where nothing is sent.
    Segment at(double time) const
    {
        const Segment segment = keyed(time);
        return {tone(segment.hz), segment.until};
    }

private:
    Segment keyed(double time) const
    {
        // Sections are tested in time order and each returns its own end as until, so a caller can
        // step through the audio a segment at a time; the start tone is 675 Hz for ioc 288,
        // otherwise 300 Hz.
        const bool tones = style_.controls == ControlForm::AudioTone;
        const double startHz = params_.ioc == 288 ? 675.0 : 300.0;
        if (time < kLeadSeconds)
            return {0.0, kLeadSeconds};
        if (time < startEnd_)
            return tones ? Segment{startHz, startEnd_} : keying(time, kLeadSeconds, startHz, startEnd_);
        if (time < phasingEnd_)
            return phasing(time);
        if (time < pictureBegin_)
            return {style_.whiteHz, pictureBegin_};
        if (time < stopBegin_) {
            // The element under time, counted across rows from the picture's start. If rounding
            // leaves its end at or before time, the next element is taken, so until always lies
            // after time and the integrating loop in encodeIndependently always advances.
            auto index = static_cast<int64_t>(std::floor((time - pictureBegin_) / element_));
            double until = pictureBegin_ + static_cast<double>(index + 1) * element_;
            if (until <= time)
                until = pictureBegin_ + static_cast<double>(++index + 1) * element_;
            // The row is held at the last one against rounding at the picture's end; grey 0 keys
            // 1500 Hz and 255 keys whiteHz.
            const auto row = static_cast<int>(std::min<int64_t>(index / picture_.width, picture_.height - 1));
            const auto column = static_cast<int>(index % picture_.width);
            return {kBlack + (style_.whiteHz - kBlack) * picture_.at(column, row) / 255.0, std::min(until, stopBegin_)};
        }
        if (time < stopEnd_)
            return tones ? Segment{kStopHz, stopEnd_} : keying(time, stopBegin_, kStopHz, stopEnd_);
        if (time < blackEnd_)
            return {kBlack, blackEnd_};
        return {0.0, end_ + 1.0};
    }

    // A frequency as the encoder's oscillator makes it.
    double tone(double hz) const
    {
        if (!style_.quantisedTones)
            return hz;
        // At 11025 Hz a step is about 1.3458 Hz, so 1900 Hz becomes 1411 steps, about 1898.96 Hz;
        // 0 Hz stays 0.
        const double step = params_.sampleRate / kOscillatorSteps;
        return std::floor(hz / step) * step;
    }

    Segment phasing(double time) const
    {
        // Lines count from startEnd_, the last cut at phasingEnd_. At 0.5 s a line the pulse is 25
        // ms: white over the first 25 ms, or, straddling, white for 12.5 ms at each end with black
        // between.
        const auto line = std::floor((time - startEnd_) / line_);
        const double lineStart = startEnd_ + line * line_;
        const double lineEnd = std::min(lineStart + line_, phasingEnd_);
        const double pulse = kPulseShare * line_;
        if (style_.pulse == PhasingPulse::AtLineStart)
            return time < lineStart + pulse ? Segment{style_.whiteHz, lineStart + pulse} : Segment{kBlack, lineEnd};
        // Half the pulse ends a line, the other half begins the next.
        if (time < lineStart + 0.5 * pulse)
            return {style_.whiteHz, lineStart + 0.5 * pulse};
        if (time < lineEnd - 0.5 * pulse)
            return {kBlack, lineEnd - 0.5 * pulse};
        return {style_.whiteHz, lineEnd};
    }

    // Black and white half-cycles of a keying at `rate` from `from`, black first.
    Segment keying(double time, double from, double rate, double until) const
    {
        // At 300 Hz a half-cycle is about 1.667 ms and even ones are black, so keying begins
        // black; the same step past a boundary as for picture elements keeps end after time.
        const double half = 0.5 / rate;
        auto index = static_cast<int64_t>(std::floor((time - from) / half));
        double end = from + static_cast<double>(index + 1) * half;
        if (end <= time)
            end = from + static_cast<double>(++index + 1) * half;
        return {index % 2 == 0 ? kBlack : style_.whiteHz, std::min(end, until)};
    }

    const Picture &picture_;
    FaxParams params_;
    EncoderStyle style_;
    double line_, element_;
    double startEnd_, phasingEnd_, pictureBegin_, stopBegin_, stopEnd_, blackEnd_, end_;
};

std::vector<double> lowPass(double cutoffHz, double transitionHz, double rate)
{
    // A Blackman-windowed sinc: its transition is about 5.5 / N of the rate.
    auto taps = static_cast<size_t>(std::ceil(5.5 * rate / transitionHz)) | 1u;
    std::vector<double> h(taps);
    const double middle = 0.5 * static_cast<double>(taps - 1);
    const double fc = cutoffHz / rate;
    double sum = 0.0;
    for (size_t i = 0; i < taps; ++i) {
        const double x = static_cast<double>(i) - middle;
        const double sinc = x == 0.0 ? 2.0 * fc : std::sin(2.0 * M_PI * fc * x) / (M_PI * x);
        const double w = 0.42 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / static_cast<double>(taps - 1)) +
            0.08 * std::cos(4.0 * M_PI * static_cast<double>(i) / static_cast<double>(taps - 1));
        h[i] = sinc * w;
        sum += h[i];
    }
    for (double &c : h)
        c /= sum;
    return h;
}

// Fills the half-open rectangle [x0, x1) by [y0, y1), clipped to the picture, so shapes may run
// off its edges.
void fill(Picture &p, int x0, int y0, int x1, int y1, uint8_t grey)
{
    for (int y = std::max(0, y0); y < std::min(p.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(p.width, x1); ++x)
            p.at(x, y) = grey;
}

void dot(Picture &p, int x, int y, int size = 1)
{
    fill(p, x, y, x + size, y + size, 0);
}

} // namespace

// whiteHz is 1500 + 800 * 255 / 256 = 2296.875 Hz.
EncoderStyle otherEncodersWays()
{
    return {.pulse = PhasingPulse::StraddlingLineStart,
            .wholeSampleLines = true,
            .heldOverSamples = true,
            .quantisedTones = true,
            .controls = ControlForm::AudioTone,
            .whiteLineAfterPhasing = true,
            .whiteHz = kBlack + (kWhite - kBlack) * 255.0 / 256.0};
}

LineTiming independentTiming(const FaxParams &params, const EncoderStyle &style)
{
    // A 1-by-1 picture is enough, since pictureBegin depends only on the params and style, not on
    // the picture's size.
    const Picture none{1, 1, {0}};
    const Keying keying(none, params, style);
    return {keying.pictureBegin(), Keying::lineSeconds(params, style)};
}

std::vector<int16_t> encodeIndependently(const Picture &picture, const FaxParams &params, const EncoderStyle &style)
{
    const Keying keying(picture, params, style);
    const double rate = params.sampleRate;
    const auto count = static_cast<size_t>(keying.end() * rate);
    // Noise per sample whose share within 3000 Hz of the band up to rate / 2 gives the SNR against
    // the carrier's power kAmplitude² / 2: at 10 dB and 11025 Hz, sigma = 0.45 * sqrt(0.05 *
    // 1837.5 / 3000), about 0.079. An infinite snrDb adds none.
    const double sigma = std::isfinite(params.snrDb)
        ? kAmplitude * std::sqrt(0.5 / std::pow(10.0, params.snrDb / 10.0) * (rate / 2.0) / 3000.0)
        : 0.0;
    // Seeded from params.seed alone, so equal params give equal audio.
    std::mt19937_64 random(params.seed * 7919u + 17u);
    std::normal_distribution<double> gauss(0.0, 1.0);
    std::vector<int16_t> out(count);
    double cycles = 0.0; // the carrier's phase, in turns
    double time = 0.0;
    for (size_t n = 0; n < count; ++n) {
        const double now = static_cast<double>(n) / rate;
        double hz = 0.0, turns = 0.0;
        if (style.heldOverSamples) {
            // Each sample's frequency holds until the next: the phase steps by it.
            hz = keying.at((static_cast<double>(n) + kJustAfter) / rate).hz;
            turns = cycles;
            cycles += hz / rate;
        } else {
            // The phase at this sample: the keyed frequency integrated exactly
            // from the last sample, segment by segment.
            while (time < now) {
                const Segment segment = keying.at(time);
                const double until = std::min(segment.until, now);
                cycles += segment.hz * (until - time);
                time = until;
            }
            hz = keying.at(now).hz;
            // With phaseJumps the phase is hz * now, which jumps wherever the frequency changes.
            turns = style.phaseJumps ? hz * now : cycles;
        }
        // Keeping only the fractional turn holds precision over a long transmission without
        // changing the cosine.
        cycles -= std::floor(cycles);
        double value = style.dcOffset + (hz > 0.0 ? kAmplitude * std::cos(2.0 * M_PI * turns) : 0.0);
        if (sigma > 0.0)
            value += sigma * gauss(random);
        // Clamped so that times 32768 it fits int16: -1 gives -32768 and the top 32767.
        out[n] = static_cast<int16_t>(std::lround(std::clamp(value, -1.0, 32767.0 / 32768.0) * 32768.0));
    }
    return out;
}

IdealTimingDemodulator::IdealTimingDemodulator(const std::vector<int16_t> &audio, double sampleRate)
    : rate_(sampleRate), phase_(audio.size(), 0.0)
{
    const std::vector<double> h = lowPass(1800.0, 1000.0, sampleRate);
    // The filter's delay in samples, half its length less one, which phaseAt adds back.
    delay_ = 0.5 * static_cast<double>(h.size() - 1);
    // The mixed audio after as many zeros as the filter is long, its real
    // and imaginary parts apart (so that the filter's sums vectorise).
    const size_t lead = h.size();
    // lead zeros before the audio let every output's sum read a full filter length of mixed
    // samples without running off the front.
    std::vector<double> re(lead + audio.size(), 0.0), im(lead + audio.size(), 0.0);
    for (size_t n = 0; n < audio.size(); ++n) {
        const double angle = -2.0 * M_PI * 1900.0 * static_cast<double>(n) / sampleRate;
        re[lead + n] = audio[n] * std::cos(angle);
        im[lead + n] = audio[n] * std::sin(angle);
    }
    const std::vector<double> reversed(h.rbegin(), h.rend());
    std::complex<double> previous = 0.0;
    for (size_t n = 0; n < audio.size(); ++n) {
        // The filter's output at sample n: h[k] times mixed sample n - k.
        const double *r = re.data() + n + 1, *i = im.data() + n + 1;
        double sumRe = 0.0, sumIm = 0.0;
        for (size_t k = 0; k < reversed.size(); ++k) {
            sumRe += reversed[k] * r[k];
            sumIm += reversed[k] * i[k];
        }
        const std::complex<double> y(sumRe, sumIm);
        // The angle between successive outputs, in turns, added up: an unwrapped phase whose slope
        // is the offset from 1900 Hz.
        phase_[n] = (n > 0 ? phase_[n - 1] : 0.0) + std::arg(y * std::conj(previous)) / (2.0 * M_PI);
        previous = y;
    }
}

double IdealTimingDemodulator::phaseAt(double seconds) const
{
    // The filter delays the transmission.
    const double position = std::clamp(seconds * rate_ + delay_, 0.0, static_cast<double>(phase_.size() - 2));
    const auto whole = static_cast<size_t>(position);
    const double part = position - static_cast<double>(whole);
    return phase_[whole] + part * (phase_[whole + 1] - phase_[whole]);
}

double IdealTimingDemodulator::meanHz(double from, double to) const
{
    // Turns over seconds is the offset in Hz: 0.2 turns in 0.5 ms is 400 Hz, so 2300 Hz.
    return (phaseAt(to) - phaseAt(from)) / (to - from) + 1900.0;
}

std::vector<uint8_t> IdealTimingDemodulator::picture(const LineTiming &timing, int width, int height) const
{
    const double element = timing.lineSeconds / width;
    std::vector<uint8_t> picture(static_cast<size_t>(width) * height);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            const double from = timing.pictureBegin + row * timing.lineSeconds + column * element;
            // 1500 Hz reads 0 and 2300 Hz 255, clamped beyond; 1900 Hz gives 127.5, which rounds
            // to 128.
            const double luminance = (meanHz(from, from + element) - kBlack) / (kWhite - kBlack);
            picture[static_cast<size_t>(row) * width + column] =
                static_cast<uint8_t>(std::lround(std::clamp(luminance * 255.0, 0.0, 255.0)));
        }
    return picture;
}

std::vector<uint8_t> demodulateWithIdealTiming(const std::vector<int16_t> &audio, double sampleRate,
                                               const LineTiming &timing, int width, int height)
{
    return IdealTimingDemodulator(audio, sampleRate).picture(timing, width, height);
}

Picture detailedChart(int width, int height)
{
    Picture p;
    p.width = width;
    p.height = height;
    p.grey.assign(static_cast<size_t>(width) * height, 255);
    std::mt19937 random(31);
    auto uniform = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
    // A grey wedge along the top.
    const int wedge = height / 16;
    for (int step = 0; step < 10; ++step)
        fill(p, step * width / 10, 0, (step + 1) * width / 10, wedge, static_cast<uint8_t>(step * 255 / 9));
    // A grid of one-element lines.
    for (int x = 45; x < width; x += 90)
        fill(p, x, wedge, x + 1, height, 0);
    for (int y = wedge + 20; y < height; y += 40)
        fill(p, 0, y, width, y + 1, 0);
    // Hatched areas: diagonal one-element lines four apart.
    for (int area = 0; area < 4; ++area) {
        const int x0 = static_cast<int>(uniform(0, width - 200)), y0 = static_cast<int>(uniform(wedge, height - 60));
        for (int y = y0; y < std::min(height, y0 + 60); ++y)
            for (int x = x0; x < x0 + 200; ++x)
                if ((x + y) % 4 == 0)
                    dot(p, x, y);
    }
    // Isobars and coast lines: smooth curves one or two elements wide, across and along the lines.
    for (int curve = 0; curve < 14; ++curve) {
        const double y0 = uniform(wedge, height), amplitude = uniform(5, 40), period = uniform(150, 900);
        const double phase = uniform(0, 2 * M_PI);
        const int thick = curve % 3 == 0 ? 2 : 1;
        for (int x = 0; x < width; ++x) {
            const int y = static_cast<int>(std::lround(y0 + amplitude * std::sin(2 * M_PI * x / period + phase)));
            dot(p, x, y, thick);
        }
    }
    for (int curve = 0; curve < 10; ++curve) {
        const double x0 = uniform(0, width), amplitude = uniform(10, 120), period = uniform(100, 500);
        const double phase = uniform(0, 2 * M_PI);
        const int thick = curve % 2 == 0 ? 2 : 1;
        for (int y = wedge; y < height; ++y) {
            const int x = static_cast<int>(std::lround(x0 + amplitude * std::sin(2 * M_PI * y / period + phase)));
            dot(p, x, y, thick);
        }
    }
    // Station plots: small rings with a figure beside them.
    for (int station = 0; station < 60; ++station) {
        const int cx = static_cast<int>(uniform(10, width - 30)),
                  cy = static_cast<int>(uniform(wedge + 10, height - 10));
        for (int a = 0; a < 24; ++a)
            dot(p, cx + static_cast<int>(std::lround(3 * std::cos(a * M_PI / 12))),
                cy + static_cast<int>(std::lround(3 * std::sin(a * M_PI / 12))));
        fill(p, cx + 6, cy - 3, cx + 7, cy + 4, 0);
        fill(p, cx + 9, cy - 3, cx + 12, cy - 2, 0);
        fill(p, cx + 11, cy - 3, cx + 12, cy + 4, 0);
    }
    // Rows of small text: glyphs five elements wide and seven high, strokes one wide.
    for (int y = wedge + 6; y + 8 < height; y += 48)
        for (int x = static_cast<int>(uniform(0, 40)); x + 6 < width; x += 6) {
            // The continue adds another 6, so a space leaves this cell and the next blank and the
            // next glyph starts 12 elements on.
            if (random() % 7 == 0) {
                x += 6; // a space between words
                continue;
            }
            const uint32_t glyph = random();
            for (int gy = 0; gy < 7; ++gy)
                for (int gx = 0; gx < 5; ++gx)
                    if ((gx == 0 || gx == 4 || gy == 0 || gy == 3 || gy == 6) && (glyph >> (gx + 5 * (gy % 4))) & 1u)
                        dot(p, x + gx, y + gy);
        }
    return p;
}

Picture barPattern(int width, int height)
{
    Picture p;
    p.width = width;
    p.height = height;
    p.grey.assign(static_cast<size_t>(width) * height, 255);
    // Group g has six bars 1 + g % 8 wide with gaps as wide, and groups lie 24 apart: group 0 puts
    // 1-wide bars at 20, 22 to 30 and ends at 32, so group 1's 2-wide bars start at 56.
    int x = 20;
    for (int group = 0; x < width - 20; ++group) {
        const int bar = 1 + group % 8;
        for (int k = 0; k < 6 && x + bar < width; ++k, x += 2 * bar)
            fill(p, x, 0, x + bar, height, 0);
        x += 24;
    }
    return p;
}

} // namespace faxsynth
