// A synthetic NOAA APT recording with known channel pictures, for the APT
// decoder's tests and benchmark: sample-clock error, subcarrier mistuning,
// noise, a changing satellite range and lines without Sync A on request.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace aptsynth {

struct Options {
    double sampleRate = 11025.0;
    double clockErrorPpm = 0.0;      // the receiver's sample clock runs this much fast
    double subcarrierOffsetHz = 0.0; // mistuning of the 2400 Hz subcarrier
    double snrDb = INFINITY;         // signal to noise power over the whole audio band
    int lines = 60;
    double startWord = 500.0; // the recording begins this far into line 0
    uint32_t seed = 1;
    std::function<double(double seconds)> rangeKm; // satellite range over time, empty: fixed
    int blankSyncFirst = -1;                       // lines [first, last] carry mid grey instead of Sync A
    int blankSyncLast = -1;
};

class Signal {
public:
    explicit Signal(Options options);

    const Options &options() const { return options_; }
    std::vector<float> samples() const;

    // Video level 0..1 of a word of a line.
    double word(int line, int index) const;
    // The line as the decoder should paint it: 1810 levels 0..1.
    std::vector<double> idealColumns(int line) const;

private:
    double videoAt(double wordPosition) const;
    Options options_;
};

// Columns of channel A's and channel B's pictures (whole columns only).
std::vector<int> pictureColumns(int channel);

// Horizontal shift (in columns, sub-column precision) of a decoded line
// against its ideal, searched within +-maxShift over columns [first, last).
double lineShift(const uint8_t *decoded, const std::vector<double> &ideal, int first, int last, int maxShift = 12);

// Pearson correlation of two equally long series.
double correlation(const std::vector<double> &a, const std::vector<double> &b);

} // namespace aptsynth

namespace aptsynth {

struct Evaluation {
    int lines = 0;           // lines compared with their source
    int alignedLines = 0;    // ... whose Sync A lands within one column of column 0
    int placedLines = 0;     // ... whose whole line lies within one column of where it belongs
    double worstShift = 0.0; // largest |shift| of a whole line, in columns
    double correlationA = 0.0;
    double correlationB = 0.0;
};

// Compares decoded lines with the signal's source lines. The first two
// decoded lines (while the decoder finds the sync) are left out.
Evaluation evaluate(const Signal &signal, const std::vector<std::vector<uint8_t>> &decoded);

} // namespace aptsynth
