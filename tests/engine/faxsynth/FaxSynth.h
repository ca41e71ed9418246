// Radiofax signal synthesiser for tests and benchmarks: turns a grey picture
// into the audio of a transmission (start signal, phasing, picture lines,
// stop signal) with a chosen sample rate, line rate, IOC, noise, sample-clock
// error and mistuning, and writes 16-bit mono WAV files.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace faxsynth {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> grey; // row by row

    uint8_t at(int x, int y) const { return grey[static_cast<size_t>(y) * width + x]; }
    uint8_t &at(int x, int y) { return grey[static_cast<size_t>(y) * width + x]; }
};

// A weather-chart-like test picture: grey wedge, grid lines, bold shapes,
// text-like blocks and a smooth ramp.
Picture testChart(int width = 1810, int height = 600);

// A picture whose every line is a random pattern of black and white blocks
// `block` columns wide, unlike every other line: each row received can be
// told from its neighbours and placed in the stream of lines sent.
Picture blockLines(int width, int height, int block, uint32_t seed);

// The picture with the first share of every line white, as stations send a
// margin in line with the phasing pulse.
Picture withWhiteMargin(Picture picture, double share = 0.05);

// Black and white stripes `period` columns long (half black, half white)
// over columns [first, first + width) of rows [top, bottom).
void drawStripes(Picture &picture, int first, int width, int top, int bottom, int period = 4);

// Contrast left of such stripes in a received picture of the source's size:
// the grey range of the mean over each column phase, averaged over the rows.
double stripeContrast(const std::vector<uint8_t> &received, int pictureWidth, int first, int width, int top, int bottom,
                      int period = 4);

enum class ControlForm {
    Keyed,    // luminance keyed black/white at the signal rate (the usual form)
    AudioTone // plain audio tone at the signal rate
};

struct FaxParams {
    double sampleRate = 11025.0;
    int lpm = 120;
    int ioc = 576;            // 576: start at 300 Hz, 288: at 675 Hz
    double snrDb = INFINITY;  // signal to noise in a 3 kHz bandwidth
    double ppm = 0.0;         // sound card clock error: true rate = nominal * (1 + ppm/1e6)
    double mistuneHz = 0.0;   // every audio frequency moved by this
    double leadSeconds = 2.0; // noise only, before the start signal
    double startSeconds = 5.0;
    int phasingLines = 60;
    double stopSeconds = 5.0;
    double blackAfterStopSeconds = 10.0;
    double tailSeconds = 1.0; // noise only, at the end
    ControlForm controlForm = ControlForm::Keyed;
    uint32_t seed = 1;

    // Shortwave impairments, all off by default.
    double fadingDepthDb = 0.0; // the signal fades this far down and back, smoothly
    double fadingPeriodSeconds = 3.7;
    double clicksPerSecond = 0.0; // impulsive noise: short decaying bursts at random times
    double clickAmplitude = 0.8;  // of full scale
    double driftHz = 0.0;         // every frequency moves this far from the first sample to the last
};

// Where things lie in the synthesised audio, in seconds of nominal time.
struct FaxTimeline {
    double startSignalBegin = 0.0;
    double startSignalEnd = 0.0; // first phasing line begins here
    double pictureBegin = 0.0;
    double stopSignalBegin = 0.0;
    double total = 0.0;
};

FaxTimeline timelineFor(const Picture &picture, const FaxParams &params);

std::vector<int16_t> synthesizeFax(const Picture &picture, const FaxParams &params);

// Noise only, at the level synthesizeFax uses for snrDb (or a fixed level for
// infinite SNR).
std::vector<int16_t> synthesizeNoise(double seconds, double sampleRate, double snrDb, uint32_t seed);

// Writes a canonical 44-byte-header, 16-bit mono PCM WAV file.
bool writeWav(const std::string &path, const std::vector<int16_t> &samples, int sampleRate);

struct Recording {
    std::vector<int16_t> samples; // the first channel's
    int sampleRate = 0;
};

// Reads a 16-bit PCM WAV file (its chunks walked to the format and the data);
// of several channels, the first. Empty samples when it is none such.
Recording readWav(const std::string &path);

// The WAV files in the folder the environment variable names, or else in
// the nearest shared/data/<folderName> beside the sources or above them,
// sorted; none when the folder is absent.
std::vector<std::string> sharedRecordings(const char *variable, const std::string &folderName);

// The WAV files of real off-air audio that is not fax, kept beside the
// sources (or in the folder RIVADUR_REAL_AUDIO names).
std::vector<std::string> offAirRecordings();

// A picture as received: its rows of 1810 grey values.
struct ReceivedFax {
    int64_t lineCount = 0;
    std::vector<uint8_t> grey; // lineCount rows of 1810 grey values
};

// Where rows of a received picture lie in a source sent as one stream of
// lines, each line a pattern of its own (blocks, not a chart that repeats
// down the rows): the source line the first row shows, how far right of
// where they were sent the rows' columns lie (sub-column), and the median of
// the rows' correlations with the source there. Rows [firstRow, firstRow +
// rows) are placed together; lines from nearLine - 2 to nearLine + 2 are tried.
struct StreamPlace {
    int line = 0;
    double columns = 0.0;
    double rowCorrelation = 0.0;
};
StreamPlace placeInStream(const ReceivedFax &fax, int firstRow, int rows, const Picture &source, int nearLine);
// The median of the rows' correlations with the source lines from `line` on,
// their columns `columns` right of where they were sent (whole columns).
double rowCorrelation(const ReceivedFax &fax, int firstRow, int rows, const Picture &source, int line, double columns);

// Pearson correlation and mean absolute difference of two equally sized grey
// sample sets.
double correlation(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b);
double meanAbsoluteError(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b);

// Along each row of a received picture (the source's size), runs of pixels
// wrong by more than a quarter of the grey scale where the rows above and
// below are the same as the row (a thin horizontal line blurred across the
// rows is no streak): the longest, and how many pixels runs of at least
// kStreakPixels hold.
struct Streaks {
    static constexpr int kStreakPixels = 16;
    int longest = 0;
    int64_t pixels = 0;
};
Streaks streaks(const std::vector<uint8_t> &received, const Picture &source);
// The same of the pixels that are wrong in received and right in
// reference (the same signal without an impairment): the streaks the
// impairment added.
Streaks streaksBeyond(const std::vector<uint8_t> &received, const std::vector<uint8_t> &reference,
                      const Picture &source);

} // namespace faxsynth
