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
};

// A radiofax transmission of the picture by the second encoder: silence,
// the start signal keyed from black, phasing lines (black with a white
// pulse), the picture, the stop signal and black. Honours sampleRate, lpm,
// ioc, snrDb, phasingLines, the control signals' lengths and seed; its own
// lead and tail are silence, not noise. Every picture element of a row spans
// exactly 1 / width of the line, and the lines keep to time exactly, a whole
// number of samples or not (5512.5 at 11025 Hz and 120 lines a minute).
std::vector<int16_t> encodeIndependently(const Picture &picture, const FaxParams &params,
                                         const EncoderStyle &style = {});

// Where the second encoder's picture begins, in seconds from the first sample.
double independentPictureBegin(const FaxParams &params);

// The picture a plain demodulator gets from such audio when it knows where
// each picture element lies: mixed down by 1900 Hz, a linear-phase low-pass
// passing 1300 Hz either side, and the phase the carrier turns through over
// each element's own interval (an integrate-and-dump discriminator, in
// double precision at the audio rate).
std::vector<uint8_t> demodulateWithIdealTiming(const std::vector<int16_t> &audio, double sampleRate,
                                               double pictureBegin, int lpm, int width, int height);

// A weather-chart-like picture with the fine detail of a real one: thin
// isobars and coast lines one or two elements wide, a grid, station plots and
// rows of small text, shaded areas and a grey wedge.
Picture detailedChart(int width = 1810, int height = 400);

// Groups of black bars on white, one to eight elements wide and apart.
Picture barPattern(int width = 1810, int height = 200);

} // namespace faxsynth
