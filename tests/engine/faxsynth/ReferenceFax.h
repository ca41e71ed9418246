// Yardsticks for picture quality that owe nothing to the engine or to
// synthesizeFax: a second radiofax encoder, written apart from it (the
// carrier's phase is the exact integral of the keyed frequency, so every
// picture element begins at its own instant whatever the sample rate), a
// plain demodulator that is told where every picture element lies (ideal
// timing), and pictures with the detail of a real chart.
#pragma once

#include <cstdint>
#include <vector>

#include "FaxSynth.h"

namespace faxsynth {

// Where a phasing line's white pulse (5 % of a line) lies: over the line's
// first 5 %, or centred on the line's start (its last 2.5 % and the next
// line's first 2.5 %), as some transmitters send it.
enum class PhasingPulse { AtLineStart, StraddlingLineStart };

// How the second encoder writes the audio, where encoders differ.
struct EncoderStyle {
    PhasingPulse pulse = PhasingPulse::AtLineStart;
    // The carrier's phase is the frequency times the time since the first
    // sample, as a plain encoder computes it, so it jumps wherever the
    // frequency changes (instead of the keyed frequency's exact integral).
    bool phaseJumps = false;
    double dcOffset = 0.0; // of full scale, on every sample
    // Every line lasts a whole number of samples, the line's time at the
    // sample rate rounded down (5512 at 11025 Hz and 120 lines a minute), so
    // the lines come a little faster than the line rate where that is not whole.
    bool wholeSampleLines = false;
    // The frequency is read at each sample and held until the next (the
    // phase steps by it), so every element begins at a sample: over a line
    // of n samples, element c while floor(k * width / n) = c for its sample k.
    bool heldOverSamples = false;
    // Every frequency rounded down to a whole multiple of the sample rate
    // over 8192, as an oscillator stepped by a whole phase increment makes it.
    bool quantisedTones = false;
    // The start and stop signals keyed black and white, or plain audio tones.
    ControlForm controls = ControlForm::Keyed;
    // One all-white line between the phasing lines and the picture.
    bool whiteLineAfterPhasing = false;
    double whiteHz = 2300.0; // the frequency of grey 255
};

// The ways of another encoder, a widely used program's transmitter: lines
// of whole samples, the phasing pulse centred on the line start, each
// frequency held over whole samples and quantised, plain start and stop
// tones, a white line after the phasing lines, and grey v sent at
// 1500 + 800 v / 256 Hz. Like the second encoder's, its carrier has no
// pre-modulation filter: each change of frequency is sharp.
EncoderStyle otherEncodersWays();

// A radiofax transmission of the picture by the second encoder: silence,
// the start signal keyed from black, phasing lines (black with a white
// pulse), the picture, the stop signal and black. Honours sampleRate, lpm,
// ioc, snrDb, phasingLines, the control signals' lengths and seed; its own
// lead and tail are silence, not noise. Every picture element of a row spans
// exactly 1 / width of the line, and the lines keep to time exactly, a whole
// number of samples or not (5512.5 at 11025 Hz and 120 lines a minute),
// unless the style says otherwise.
std::vector<int16_t> encodeIndependently(const Picture &picture, const FaxParams &params,
                                         const EncoderStyle &style = {});

// Where a transmission's picture lines lie: the first one's start (column
// 0), in seconds from the first sample, and the time a line takes.
struct LineTiming {
    double pictureBegin = 0.0;
    double lineSeconds = 0.5;
};

// Where the second encoder's picture lines lie.
LineTiming independentTiming(const FaxParams &params, const EncoderStyle &style = {});

// A plain demodulator that knows where each picture element lies: mixed
// down by 1900 Hz, a linear-phase low-pass passing 1300 Hz either side, and
// the phase the carrier turns through over each element's own interval (an
// integrate-and-dump discriminator, in double precision at the audio rate).
class IdealTimingDemodulator {
public:
    IdealTimingDemodulator(const std::vector<int16_t> &audio, double sampleRate);

    // The picture whose lines lie at `timing`, each element 1 / width of a line.
    std::vector<uint8_t> picture(const LineTiming &timing, int width, int height) const;
    // The mean frequency (Hz) sent between two instants (seconds).
    double meanHz(double from, double to) const;
    double sampleRate() const { return rate_; }
    double duration() const { return static_cast<double>(phase_.size()) / rate_; }

private:
    double phaseAt(double seconds) const;

    double rate_;
    double delay_;              // of the low-pass, in samples
    std::vector<double> phase_; // the filtered channel's unwrapped phase at each sample, in turns
};

std::vector<uint8_t> demodulateWithIdealTiming(const std::vector<int16_t> &audio, double sampleRate,
                                               const LineTiming &timing, int width, int height);

// A weather-chart-like picture with the fine detail of a real one: thin
// isobars and coast lines one or two elements wide, a grid, station plots and
// rows of small text, shaded areas and a grey wedge.
Picture detailedChart(int width = 1810, int height = 400);

// Groups of black bars on white, one to eight elements wide and apart.
Picture barPattern(int width = 1810, int height = 200);

} // namespace faxsynth
