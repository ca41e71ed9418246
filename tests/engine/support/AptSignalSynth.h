// A synthetic NOAA APT recording with known channel pictures, for the APT
// decoder's tests and benchmark: sample-clock error, subcarrier mistuning,
// noise, a changing satellite range and lines without Sync A on request.
// Two scenes: smooth test pictures, and a frame shaped like a real decoded
// pass (fine texture, pure black sea, bright clouds, telemetry wedges and
// sync pulses short of full black and white, as a decoded picture carries
// them) for the levels and the detail.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace aptsynth {

enum class Scene { Smooth, Frame };

struct Options {
    Scene scene = Scene::Smooth;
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

    // The wedge (0 .. 15) a line's telemetry shows.
    static int wedgeOf(int line) { return (line / 8) % 16; }

private:
    double videoAt(double wordPosition) const;
    Options options_;
    std::shared_ptr<const std::vector<float>> frame_; // words of every line of the Frame scene
};

// Columns of channel A's and channel B's pictures (whole columns only).
std::vector<int> pictureColumns(int channel);

// Horizontal shift (in columns, sub-column precision) of a decoded line
// against its ideal, searched within +-maxShift over columns [first, last).
double lineShift(const uint8_t *decoded, const std::vector<double> &ideal, int first, int last, int maxShift = 12);

// The source line a decoded line shows: of the lines from nearLine - reach to
// nearLine + reach, the one it correlates with best.
int sourceLineOf(const Signal &signal, const uint8_t *decoded, int nearLine, int reach = 3);

// Lines the decoder paints while it holds a sync lock, of 16-bit audio.
int linesWhileLocked(const std::vector<int16_t> &samples, double sampleRate);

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

    // The levels over whole lines: shares of pure black and pure white pixels,
    // decoded and in the source (quantised to 0..255), and the straight line
    // decoded = gain * source + offset (both 0..255) that fits best.
    double blackShare = 0.0, sourceBlackShare = 0.0;
    double whiteShare = 0.0, sourceWhiteShare = 0.0;
    double gain = 0.0, offset = 0.0;
    // Mean of channel A's telemetry wedges 1 to 9 (0..255), decoded and source,
    // and the straight line decoded = gain * source + offset through them.
    std::array<double, 9> wedges{}, sourceWedges{};
    double wedgeGain = 0.0, wedgeOffset = 0.0;
    // The source line the first decoded line shows.
    int firstLine = 0;
    // Share of the source's detail from pixel to pixel kept along the lines
    // and across them (1: all of it; noise, being unrelated, adds nothing).
    double detailAlong = 0.0, detailAcross = 0.0;
    // Correlation of the error (decoded less the fitted source) between
    // neighbouring pixels along the lines and across them: noise smoothed
    // along the lines alone shows as streaks, far more correlated along.
    double errorCorrelationAlong = 0.0, errorCorrelationAcross = 0.0;
};

// Compares decoded lines with the signal's source lines. The first two
// decoded lines (while the decoder finds the sync) are left out.
Evaluation evaluate(const Signal &signal, const std::vector<std::vector<uint8_t>> &decoded);

} // namespace aptsynth
