// Drives the engine's C interface the way the program does: hands over the
// buffers, sends the settings, decodes a block of samples and polls every few
// milliseconds for progress, start and finished times, saving a copy of the
// picture at each finished time. Also aligns a received picture with its
// source. The engine is one per process, so is this session.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "FaxSynth.h"

namespace faxsynth {

struct DecodeResult {
    int starts = 0;                    // pictures begun, whatever began them
    int startSignals = 0;              // ... of them by a start signal
    std::vector<std::string> messages; // status texts seen, without repeats in a row
    std::vector<ReceivedFax> finished;
    double wallSeconds = 0.0;
    bool completed = false; // progress reached 0: the engine reported the recording decoded
};

struct Alignment {
    int pulseColumn = 0;     // where the phasing pulse begins in the rows
    int firstPictureRow = 0; // received row holding the picture's row 0
    double correlation = 0.0;
    double meanAbsoluteError = 255.0;
};

class EngineSession {
public:
    static constexpr int kColumns = 1810;
    static constexpr int kRows = 4000;

    EngineSession();
    ~EngineSession();

    // Sends the settings tuple (slant as the engine takes it) and the LPM.
    void configure(double slant, int lpm, bool autoMode = true, int64_t offset = 0);

    // Decodes a recording as the program does, until the engine reports it
    // decoded, however long that takes on a busy machine; onPoll runs at
    // every poll, after its reads. It gives up (the recording stopped, not
    // completed) only when the engine reports nothing new (progress, a line,
    // a start or finished time, a status text) for `stallSeconds`: a hang.
    // With `blockSamples`, the recording goes over in blocks of that many
    // samples from a thread of its own, each offered again while the engine
    // has no room for it; else in one call.
    DecodeResult decode(const std::vector<int16_t> &samples, int sampleRate, double stallSeconds = 120.0,
                        const std::function<void()> &onPoll = {}, size_t blockSamples = 0);

    const std::vector<uint8_t> &rawBuffer() const { return raw_; }
    const std::vector<uint8_t> &bitmap() const { return bitmap_; }

    // The first lines rows of the bitmap, as the program saves them.
    ReceivedFax snapshot(int64_t lines) const;

private:
    std::vector<uint8_t> &raw_;
    std::vector<uint8_t> &bitmap_;
};

// Tells a hang from a busy machine: the engine is moving while its decoding
// progress, its line count or what the caller counts besides keeps changing.
class EngineStallWatch {
public:
    explicit EngineStallWatch(double stallSeconds) : stallSeconds_(stallSeconds) { }
    // Takes note of what the engine reports now; false once nothing has
    // changed for the stall bound.
    bool moving(int64_t counted = 0);

private:
    double stallSeconds_;
    std::chrono::steady_clock::time_point lastNews_ = std::chrono::steady_clock::now();
    double progress_ = -1.0;
    int64_t lines_ = -1;
    int64_t counted_ = -1;
};

// Waits until a condition holds for as long as the engine is moving: a busy
// machine only makes the wait longer; it gives up when nothing has changed
// for `stallSeconds`, which only a hang does.
bool whileEngineMoves(const std::function<bool()> &condition, double stallSeconds = 60.0);

// An unthrottled caller: changes every setting (free run on) and sends a
// command, round after round as fast as it can, until `storming` is cleared;
// counts its rounds in `rounds`.
void stormSettings(const std::atomic<bool> &storming, std::atomic<int64_t> &rounds);

// Finds the phasing pulse and the picture rows in a received fax and measures
// how closely they match the source (received rows taken 1:1 as columns).
Alignment alignWithSource(const ReceivedFax &fax, const Picture &source, int phasingLines);

// The received picture cut to the source's geometry for an alignment, each
// pixel the mean of the columns it covers.
std::vector<uint8_t> alignedPicture(const ReceivedFax &fax, const Alignment &alignment, int width, int height);

// How far the received picture's columns lie from where they were sent: the
// shift (columns, signed, sub-column, within +-reach) that best matches the
// picture rows, from firstPictureRow on, with the source.
double columnOffset(const ReceivedFax &fax, const Picture &source, int firstPictureRow, int reach = 150);

// Where the picture's left edge lands: its columns' offset (signed, within
// half a line) on rows and source blurred over more than the 7 columns two
// paths 2 ms apart spread a picture over, so that a picture arriving as
// copies from both paths lies at their mean, not at the one that happened to
// be stronger.
double leftEdge(ReceivedFax fax, Picture source, int firstPictureRow);

// Horizontal drift in columns from the top to the bottom of the aligned
// picture (positive: lines start later and later).
double measureDrift(const std::vector<uint8_t> &aligned, const Picture &source, int bandRows = 60);

} // namespace faxsynth
