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

// A radiofax transmission of the picture by the second encoder: silence,
// the start signal keyed from black, phasing lines (a white pulse 5 % of a
// line long at each line's start), the picture, the stop signal and black.
// Honours sampleRate, lpm, ioc, snrDb, phasingLines, the control signals'
// lengths and seed; its own lead and tail are silence, not noise. Every
// picture element of a row spans exactly 1 / width of the line.
std::vector<int16_t> encodeIndependently(const Picture &picture, const FaxParams &params);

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
