// Recordings that another encoder made of known pictures, kept outside the
// sources: finding them and their pictures, and where their lines lie.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "FaxSynth.h"
#include "ReferenceFax.h"

namespace faxsynth {

// A recording and the picture it was made of (a PNG file beside it named by
// the recording's name up to its first underscore: bars_wefax576_11025.wav
// is bars.png).
struct OtherEncoderRecording {
    std::string audioPath;
    std::string picturePath;
    std::string name; // the recording's file name without its extension
};

// The recordings with a picture beside them in the folder RIVADUR_OTHER_ENCODER
// names, or else in the nearest shared/data/other-encoder above the sources,
// sorted; none when the folder is absent.
std::vector<OtherEncoderRecording> otherEncoderRecordings();

// An 8-bit grey (or any colour, made grey) PNG file; an empty picture when
// it cannot be read.
Picture readGreyPng(const std::string &path);

// Where the picture lines of a recording lie, as a plain demodulator with
// ideal timing takes them: the line's time from a straight-line fit of the
// phasing pulses' centres (each a white run about 5 % of a line long,
// recurring a line apart), and column 0 at a pulse's centre, on the line
// from which the picture matches its source best. Nothing when the
// recording shows no such run of pulses.
std::optional<LineTiming> fittedTiming(const IdealTimingDemodulator &demodulator, int lpm, const Picture &source);

} // namespace faxsynth
