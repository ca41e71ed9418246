// Turns demodulated luminance into raw line bytes at the raw rate of the line
// rate: from a picture's first sample on, each raw sample is interpolated at
// its own position in the luminance stream (a windowed sinc, low-passed for
// the raw rate), less the mistuning bias, and quantised to 0..255. The
// luminance may come at any rate of at least the raw rate.
//
// The painter shows, at column x of a row, the raw sample at or before
// slant x (rows counted on): a raw sample stands for the column it is shown
// in at the slant of the moment, so each one is taken in the middle of that
// column, not at its own index (which lies up to a sample before the
// column's start). Sharp detail two columns wide then comes out as sharp as
// it was sent, in every row alike, at any slant.
//
// Where the luminance is the whole channel's plain discriminator (a clean
// signal), a raw sample is instead the mean frequency over its column's own
// span: the angle the channel turns through from the column's start to its
// end (each read between samples from the band-limited channel), over the
// span. A picture element sent over that span then comes back as it was
// sent, with no share of its neighbours, where a luminance sample (the phase
// step of one channel sample to the next) straddles two of them.
#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "EngineConstants.h"

namespace dvd {

class RawSampler {
public:
    // decimation: 1 at 120 lines a minute, 2 at 60.
    RawSampler(double inputRate, unsigned decimation);

    // The picture (its first column's start) begins at stream index `index`.
    void beginPicture(double index);
    // Goes on with the picture another sampler was taking (the same raw
    // samples, from its next one on).
    void takeOver(const RawSampler &previous);
    // Stream index of the next raw sample.
    double position() const { return positionOf(rawIndex_); }
    // Stream index where the picture (its first column's start) begins.
    double pictureStart() const { return start_; }
    // Moves the picture (all raw samples from the next one on) this far along the stream.
    void moveBy(double samples) { start_ += samples; }
    // Raw samples a bitmap column as the painter lays the lines out (its
    // slant), from the next raw sample on.
    void setRawPerColumn(double rawPerColumn);
    // The sender's lines are this many times as long as the painter lays
    // them out: from the next raw sample on (which stays where it is), each
    // is taken that much further along the stream.
    void setLineScale(double scale);
    double lineScale() const { return lineScale_; }

    // The stream's samples from index `first` on, `size` of them: the
    // luminance and, when known, the whole channel sample for sample with it
    // (luminance[i] is the phase step from baseband[i - 1] to baseband[i]),
    // with a flag for each sample whose luminance is that channel's plain
    // discriminator.
    struct View {
        const float *luminance = nullptr;
        int64_t first = 0;
        size_t size = 0;
        const std::complex<float> *baseband = nullptr;
        const uint8_t *plain = nullptr;
    };

    // Appends the raw bytes of every raw position before `upTo`. The view
    // should reach reach() samples beyond the positions (its edge samples
    // stand in for what it does not hold).
    void produce(const View &view, int64_t upTo, float bias, std::vector<uint8_t> &out);

    // How far after its own index a raw sample's content (the middle of its
    // column) lies, on average, at `rawPerColumn`: half a column for the
    // middle, and half a column for where the column begins after the index.
    static constexpr double contentLead(double rawPerColumn) { return rawPerColumn; }

    // Samples the interpolation reads either side of a position.
    size_t reach() const { return static_cast<size_t>(halfWidth_); }
    unsigned decimation() const { return decimation_; }
    double step() const { return step_ * lineScale_; }

    // Decimation giving the raw rate for lpm lines a minute, or 0 when lpm is not supported.
    static unsigned decimationForLpm(int64_t lpm);

private:
    static constexpr int kPhases = 128; // fractional positions the weights are made for

    // Stream index of raw sample `index` of the picture.
    double positionOf(int64_t index) const;
    float interpolated(const View &view, double position);
    // The turn of the channel over the column whose luminance is read at
    // `position` (its angle over the span is the mean frequency), where the
    // view has the plain channel there.
    bool spanTurn(const View &view, double position, std::complex<float> &turn);
    std::complex<float> basebandAt(const View &view, double position) const;

    unsigned decimation_;
    double step_;   // stream samples per raw sample
    int halfWidth_; // of the kernel, in stream samples
    size_t taps_;   // 2 * halfWidth_, padded for the dot product
    // For each fractional position p / kPhases, the weights of the samples
    // from floor(position) - halfWidth_ + 1 on, normalised to a sum of 1.
    std::vector<float> weights_;
    std::vector<float> edge_; // samples at the view's edges, stood in for
    // For each fractional position p / kPhases, the weights of the channel
    // samples from floor(position) - kChannelHalfWidth + 1 on (the whole
    // band), each given twice (for the real and imaginary parts).
    static constexpr int kChannelHalfWidth = 12;
    static_assert(2 * kChannelHalfWidth % 4 == 0, "whole vectors of the dot product");
    std::vector<float> channelWeights_;
    float radiansToLuminance_; // of a phase step a sample
    // Where the last span read the channel ended, and the channel there.
    double spanEnd_ = std::numeric_limits<double>::quiet_NaN();
    std::complex<float> spanEndChannel_{0.0f, 0.0f};
    // A call's raw samples: the turns, the luminance, and whether each is a turn's.
    std::vector<float> turnRe_, turnIm_, values_;
    std::vector<uint8_t> spanned_;
    double rawPerColumn_ = kRawPerColumn;
    double lineScale_ = 1.0;
    double start_ = 0.0;   // stream index where the picture begins
    int64_t rawIndex_ = 0; // of the next raw sample
};

uint8_t luminanceByte(float luminance);

} // namespace dvd
