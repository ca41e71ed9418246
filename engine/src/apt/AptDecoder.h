// Decoder of NOAA APT audio: finds every line by its Sync A, follows the line
// rate (sample-clock error, Doppler, optional range reports) and paints each
// line onto 1810 columns, channel A in 0..904 and channel B in 905..1809, so
// that the picture comes out straight and aligned without phasing. Each
// channel's picture goes through the noise filter on its way, which weighs a
// line against the lines above and below it: a line is painted once the
// line after it has come (half a second later).
//
// process() and reset() belong to one thread (the engine's decoding thread);
// setRangeKm() may be called from any thread.
#pragma once

#include "AptFormat.h"
#include "AptLevels.h"
#include "AptRangeCorrection.h"
#include "AptSyncCorrelator.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace apt {

class AptDemodulator;
class AptNoiseFilter;

class AptDecoder {
public:
    using LineSink = std::function<void(const uint8_t *columns)>; // kColumns bytes, 0 black .. 255 white

    explicit AptDecoder(LineSink sink);
    ~AptDecoder();

    // Audio at any rate; a new rate starts the decoder afresh.
    void process(const float *samples, size_t count, double sampleRate);

    // A new reception: forgets the line timing, the levels and the range reports.
    void reset();

    // The recording ended: paints what is left of it (the line waiting for
    // the one after it, and a last line of which at least half came), then
    // starts afresh.
    void finish();

    // Satellite range for the range correction; returns false (and ignores the
    // value) unless it is finite, above 0 and at most 10,000 km.
    bool setRangeKm(double km);

    uint64_t linesDecoded() const { return lines_.load(); }
    // Three syncs in a row, the line period apart, and syncs keep coming.
    bool locked() const { return state_ == Sync::Locked; }

private:
    struct MeasuredLine;
    enum class Sync {
        Searching,  // over a whole line
        Candidate,  // one sync found; the next one, near where it should be, gives the period
        Confirming, // two found; a third where the period puts it makes the lock
        Locked      // following the syncs line by line
    };
    void restartAt(double sampleRate);
    void forgetTiming();
    void takeRangeReports();
    void decodeAvailableLines();
    bool acquireFirstLine();
    bool findNextLine(double &next, bool &syncFound);
    // The clearest sync within halfWindow of centre, placed from the decoder's
    // start; none until the envelope reaches past the window.
    std::optional<SyncMatch> bestSyncNear(double centre, double halfWindow) const;
    // Whether the lines have moved to a clear sync elsewhere in the line that
    // comes again a line later (its place in `moved`); unknown until the
    // envelope reaches that far.
    std::optional<bool> syncMoved(double predicted, double &moved) const;
    double trackWindow() const; // either side of where a followed sync should be
    double clampPeriod(double period) const;
    bool framed(Sync before, bool syncFound);
    void paintWholeLinesBefore(double start);
    void measureLine(double start, double end);
    void paintPendingLine(const MeasuredLine &below);
    void dropConsumedEnvelope();

    // Demodulated samples since origin_, with their running sums for the
    // average over any stretch.
    struct Series {
        std::vector<float> samples;
        std::vector<double> prefix{0.0}; // prefix[i] = sum of the first i samples

        void sumNewSamples();
        void drop(size_t count);
        void truncate(size_t count);
        void clear();
        // Mean over [from, to) in samples from samples[0]; sample i stands
        // for the stretch [i - 0.5, i + 0.5).
        double average(double from, double to) const;
    };

    LineSink sink_;
    std::unique_ptr<AptDemodulator> demodulator_;
    std::unique_ptr<AptSyncCorrelator> correlator_;
    std::unique_ptr<AptRangeCorrection> range_;
    std::array<std::unique_ptr<AptNoiseFilter>, 2> noiseFilters_; // channel A, channel B

    Series envelope_;
    Series quadrature_;   // the demodulator's noise, sample for sample with the envelope
    double origin_ = 0.0; // position of the series' first samples since the decoder started
    double envelopeRate_ = 0.0;
    double nominalPeriod_ = 0.0;
    double period_ = 0.0;
    double lineStart_ = 0.0;
    bool haveLineStart_ = false;
    Sync state_ = Sync::Searching;
    int misses_ = 0;
    bool anchored_ = false;           // a sync has been found since the reception began
    int heldLines_ = 0;               // lines before it, held back
    double paintedUntil_ = -INFINITY; // where the last line painted ends

    AptLevels levels_;

    std::mutex rangeMutex_;
    std::vector<double> pendingRangesKm_;

    std::atomic<uint64_t> lines_{0};
    // A line's columns as measured: the envelope, and the quadrature noise.
    struct MeasuredLine {
        std::array<float, kColumns> values{};
        std::array<float, kColumns> noise{};
    };
    // Each line is painted once the line after it is measured: the noise
    // filter weighs it against both its neighbours.
    MeasuredLine pending_, next_;
    bool havePending_ = false;
    std::array<uint8_t, kColumns> columns_{};
};

} // namespace apt
