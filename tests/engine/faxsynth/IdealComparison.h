// A received picture held against its source and against what a plain
// demodulator with ideal timing makes of the same audio on the same grid:
// the bitmap's 1810 columns a line. A picture of another width (an encoder
// that sends 1809 elements a line) shares some columns between two of its
// elements however it is decoded, so that is the yardstick a decoder can
// reach; the ideal demodulator's own picture at the source's width is
// measured beside it.
#pragma once

#include <cmath>
#include <vector>

#include "EngineSession.h"
#include "ReferenceFax.h"

namespace faxsynth {

// The slant, as the engine takes it, that lays the bitmap's rows out as
// lines of `lineSeconds` at `lpm` lines a minute: what a user sets for an
// encoder whose lines are a little short or long.
double slantForLine(double lineSeconds, int lpm);

// How deep each element of the source's thin vertical lines comes out in a
// received picture: every element one wide that differs by at least half
// the grey scale from the elements either side, which are alike, and whose
// line goes on in the rows above and below; its depth is how far the
// columns it spans (and one either side) reach towards it from the elements
// beside it, as a share of how far it lies from them (1: as sent; 0: not
// there). Row by row, element by element.
std::vector<double> thinLineDepths(const ReceivedFax &fax, int firstPictureRow, const Picture &source);

struct AgainstIdeal {
    int firstPictureRow = 0;
    double correlation = 0.0;        // with the source, where the engine put the picture
    double ideal = 0.0;              // the ideal demodulator's, on the bitmap's columns
    double idealAtSourceWidth = 0.0; // the ideal demodulator's, at the source's own elements
    double columnOffset = NAN;       // how far the picture lies from where it was sent
    // ... over its first and its last fifth of rows alone: a picture whose
    // lines were taken at another length than sent slants between them.
    double topColumnOffset = NAN;
    double bottomColumnOffset = NAN;
    int thinElements = 0; // of thin vertical lines (see thinLineDepths)
    // Those the engine leaves at less than half the ideal demodulator's depth
    // on the bitmap's columns: a line gone grey or broken there.
    int faintThinElements = 0;
    double leastThinDepth = NAN;

    double shortfall() const { return ideal - correlation; }
};

// The received picture of a source whose lines lie at `timing` in the audio
// the demodulator holds, against the source and the ideal demodulator.
AgainstIdeal againstIdeal(const ReceivedFax &fax, const Picture &source, const IdealTimingDemodulator &demodulator,
                          const LineTiming &timing);

} // namespace faxsynth
