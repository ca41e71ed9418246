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

// The keyed frequency from `time` on, and until when it holds.
struct Segment {
    double hz;
    double until;
};

class Keying {
public:
    Keying(const Picture &picture, const FaxParams &params, PhasingPulse pulse)
        : picture_(picture), params_(params), pulse_(pulse), line_(60.0 / params.lpm), element_(line_ / picture.width)
    {
        startEnd_ = kLeadSeconds + params.startSeconds;
        pictureBegin_ = startEnd_ + params.phasingLines * line_;
        stopBegin_ = pictureBegin_ + picture.height * line_;
        stopEnd_ = stopBegin_ + params.stopSeconds;
        blackEnd_ = stopEnd_ + kBlackSeconds;
        end_ = blackEnd_ + kTailSeconds;
    }

    double pictureBegin() const { return pictureBegin_; }
    double end() const { return end_; }

    // Frequency 0 where nothing is sent.
    Segment at(double time) const
    {
        if (time < kLeadSeconds)
            return {0.0, kLeadSeconds};
        if (time < startEnd_)
            return keyed(time, kLeadSeconds, params_.ioc == 288 ? 675.0 : 300.0, startEnd_);
        if (time < pictureBegin_)
            return phasing(time);
        if (time < stopBegin_) {
            auto index = static_cast<int64_t>(std::floor((time - pictureBegin_) / element_));
            double until = pictureBegin_ + static_cast<double>(index + 1) * element_;
            if (until <= time)
                until = pictureBegin_ + static_cast<double>(++index + 1) * element_;
            const auto row = static_cast<int>(std::min<int64_t>(index / picture_.width, picture_.height - 1));
            const auto column = static_cast<int>(index % picture_.width);
            return {kBlack + (kWhite - kBlack) * picture_.at(column, row) / 255.0, std::min(until, stopBegin_)};
        }
        if (time < stopEnd_)
            return keyed(time, stopBegin_, 450.0, stopEnd_);
        if (time < blackEnd_)
            return {kBlack, blackEnd_};
        return {0.0, end_ + 1.0};
    }

private:
    Segment phasing(double time) const
    {
        const auto line = std::floor((time - startEnd_) / line_);
        const double lineStart = startEnd_ + line * line_;
        const double lineEnd = std::min(lineStart + line_, pictureBegin_);
        const double pulse = kPulseShare * line_;
        if (pulse_ == PhasingPulse::AtLineStart)
            return time < lineStart + pulse ? Segment{kWhite, lineStart + pulse} : Segment{kBlack, lineEnd};
        // Half the pulse ends a line, the other half begins the next.
        if (time < lineStart + 0.5 * pulse)
            return {kWhite, lineStart + 0.5 * pulse};
        if (time < lineEnd - 0.5 * pulse)
            return {kBlack, lineEnd - 0.5 * pulse};
        return {kWhite, lineEnd};
    }

    // Black and white half-cycles of a keying at `rate` from `from`, black first.
    static Segment keyed(double time, double from, double rate, double until)
    {
        const double half = 0.5 / rate;
        auto index = static_cast<int64_t>(std::floor((time - from) / half));
        double end = from + static_cast<double>(index + 1) * half;
        if (end <= time)
            end = from + static_cast<double>(++index + 1) * half;
        return {index % 2 == 0 ? kBlack : kWhite, std::min(end, until)};
    }

    const Picture &picture_;
    FaxParams params_;
    PhasingPulse pulse_;
    double line_, element_;
    double startEnd_, pictureBegin_, stopBegin_, stopEnd_, blackEnd_, end_;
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

double independentPictureBegin(const FaxParams &params)
{
    return kLeadSeconds + params.startSeconds + params.phasingLines * 60.0 / params.lpm;
}

std::vector<int16_t> encodeIndependently(const Picture &picture, const FaxParams &params, const EncoderStyle &style)
{
    const Keying keying(picture, params, style.pulse);
    const double rate = params.sampleRate;
    const auto count = static_cast<size_t>(keying.end() * rate);
    const double sigma = std::isfinite(params.snrDb)
        ? kAmplitude * std::sqrt(0.5 / std::pow(10.0, params.snrDb / 10.0) * (rate / 2.0) / 3000.0)
        : 0.0;
    std::mt19937_64 random(params.seed * 7919u + 17u);
    std::normal_distribution<double> gauss(0.0, 1.0);
    std::vector<int16_t> out(count);
    double cycles = 0.0; // the carrier's phase, in turns
    double time = 0.0;
    for (size_t n = 0; n < count; ++n) {
        // The phase at this sample: the keyed frequency integrated exactly
        // from the last sample, segment by segment.
        const double now = static_cast<double>(n) / rate;
        while (time < now) {
            const Segment segment = keying.at(time);
            const double until = std::min(segment.until, now);
            cycles += segment.hz * (until - time);
            time = until;
        }
        cycles -= std::floor(cycles);
        const double hz = keying.at(now).hz;
        const double turns = style.phaseJumps ? hz * now : cycles;
        double value = style.dcOffset + (hz > 0.0 ? kAmplitude * std::cos(2.0 * M_PI * turns) : 0.0);
        if (sigma > 0.0)
            value += sigma * gauss(random);
        out[n] = static_cast<int16_t>(std::lround(std::clamp(value, -1.0, 32767.0 / 32768.0) * 32768.0));
    }
    return out;
}

std::vector<uint8_t> demodulateWithIdealTiming(const std::vector<int16_t> &audio, double sampleRate,
                                               double pictureBegin, int lpm, int width, int height)
{
    const std::vector<double> h = lowPass(1800.0, 1000.0, sampleRate);
    const double delay = 0.5 * static_cast<double>(h.size() - 1);
    std::vector<std::complex<double>> mixed(audio.size());
    for (size_t n = 0; n < audio.size(); ++n)
        mixed[n] =
            std::polar(static_cast<double>(audio[n]), -2.0 * M_PI * 1900.0 * static_cast<double>(n) / sampleRate);
    // The unwrapped phase (turns) of the filtered channel at each sample.
    std::vector<double> phase(audio.size(), 0.0);
    std::complex<double> previous = 0.0;
    for (size_t n = 0; n < audio.size(); ++n) {
        std::complex<double> y = 0.0;
        for (size_t k = 0; k < h.size() && k <= n; ++k)
            y += h[k] * mixed[n - k];
        phase[n] = (n > 0 ? phase[n - 1] : 0.0) + std::arg(y * std::conj(previous)) / (2.0 * M_PI);
        previous = y;
    }
    // The phase at an instant of the transmission (the filter delays it).
    auto phaseAt = [&](double seconds) {
        const double position = std::clamp(seconds * sampleRate + delay, 0.0, static_cast<double>(audio.size() - 2));
        const auto whole = static_cast<size_t>(position);
        const double part = position - static_cast<double>(whole);
        return phase[whole] + part * (phase[whole + 1] - phase[whole]);
    };
    const double line = 60.0 / lpm;
    const double element = line / width;
    std::vector<uint8_t> picture(static_cast<size_t>(width) * height);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            const double from = pictureBegin + row * line + column * element;
            const double hz = (phaseAt(from + element) - phaseAt(from)) / element + 1900.0;
            const double luminance = (hz - kBlack) / (kWhite - kBlack);
            picture[static_cast<size_t>(row) * width + column] =
                static_cast<uint8_t>(std::lround(std::clamp(luminance * 255.0, 0.0, 255.0)));
        }
    return picture;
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
