// The radiofax decoding pipeline: audio -> FM demodulator -> smoothing ->
// control-signal detector, then the state machine and the raw sampler that
// feeds the picture assembler. The picture follows the audio closely: it is
// held back only as far as a stop signal not yet confirmed could reach (so
// that the picture ends where the stop began), and a picture that begins at
// the end of a start signal, which is known only a little later, begins at
// that point of the signal kept since. While no picture is under way and no
// start signal is heard, only the demodulator and the detector run: the
// picture's own blocks (detail, smoothing, the trellis) take up the signal
// kept when one begins.
// Everything before the raw sampler runs at the demodulator's rate, which
// follows the audio rate. Not thread-safe: the engine serialises calls.
#pragma once

#include <atomic>
#include <complex>
#include <cstdint>
#include <memory>
#include <vector>

#include "ControlSignalDetector.h"
#include "CrashConcealer.h"
#include "DetailKeeper.h"
#include "EngineConstants.h"
#include "FaxStateMachine.h"
#include "FaxTimeLatches.h"
#include "FmDemodulator.h"
#include "PhasingAligner.h"
#include "PictureAssembler.h"
#include "RawSampler.h"
#include "SatelliteLineDecoder.h"
#include "SmoothingFilter.h"
#include "TrellisDemodulator.h"
#include "VerticalSmoother.h"

namespace dvd {

class FaxDecoder {
public:
    // At most this much demodulated signal is held back before it becomes
    // picture, however long a stop-like signal goes on without a verdict.
    static constexpr double kMaxLookAheadSeconds = 3.5;
    // Signal kept after it became picture, for a picture to begin in it.
    static constexpr double kRewindSeconds = 2.0;
    // Live audio cannot wait for the program to read a finished fax or a new
    // start: the picture is held back up to this much longer meanwhile, so
    // that the next picture does not clear the bitmap before it is saved.
    static constexpr double kLiveHoldSeconds = 5.0;
    // In automatic mode free run only fills the time between faxes (the
    // signals' surroundings, a pause): such a stretch is reported finished as
    // a picture of its own only from this many rows on (a fax sent without a
    // start signal), or when it fills the bitmap.
    static constexpr int64_t kLeastFreeRunRows = 120;

    explicit FaxDecoder(FaxTimeLatches &latches);
    ~FaxDecoder();

    void setRawBuffer(uint8_t *raw) { assembler_.setRawBuffer(raw); }
    void setBitmap(const BitmapTarget &bitmap) { assembler_.setBitmap(bitmap); }
    void setGeometry(const PaintGeometry &geometry);
    void setModes(bool autoMode, bool freeRun);
    bool setLpm(int64_t lpm);
    void setSmoothing(const SmoothingShape &shape);
    void setSatelliteDecoder(std::unique_ptr<SatelliteLineDecoder> decoder);

    void startCommand();
    void stopCommand();
    void clearCommand();

    // Decodes 16-bit samples at rate. With pauseAfterFinish (a recording) it
    // stops right after a finished fax until the program has seen it, and
    // returns how many samples it took (0 while waiting); the picture does not
    // depend on how the recording is cut into calls. Otherwise (live audio) it
    // takes them all and holds the picture back for at most kLiveHoldSeconds.
    size_t process(const int16_t *samples, size_t count, double rate, bool pauseAfterFinish);

    // Decodes the held-back signal (end of a file). True when all is done.
    bool flush(bool pauseAfterFinish);

    int64_t lineCount() const { return assembler_.lineCount(); }
    FaxStatus status() const { return publishedStatus_.load(std::memory_order_acquire); }
    bool startShown() const;
    bool autoMode() const { return publishedAuto_.load(std::memory_order_acquire); }
    const PaintGeometry &geometry() const { return assembler_.geometry(); }
    bool repaintSlice(int64_t maxRows) { return assembler_.repaintSlice(maxRows); }
    bool repaintPending() const { return assembler_.repaintPending(); }

    // The picture that the latched finished time belongs to is reported: if
    // it is still the one in the buffers, its repaint completes now and its
    // rows are never painted again.
    void sealFinishedPicture();
    // The recording being decoded ended (`atItsEnd`) or was abandoned. The
    // picture under way ends with it, reported finished in every mode (automatic,
    // free run, Start pressed, satellite) when the recording ran to its end and
    // the picture has rows; its rows are
    // never painted again. What the recording left undecoded is dropped, and
    // the next audio, a recording's or live, is taken up afresh.
    void endRecording(bool atItsEnd);

private:
    void configureFor(double rate);
    void decodeHeldAudio();
    void demodulate(const float *audio, size_t count);
    void processPicture();
    void keepDetail(float *luminance, const std::complex<float> *baseband, size_t count);
    void smoothAlongColumns(float *luminance, size_t count);
    void decideByTrellis(const std::complex<float> *baseband, size_t count, int64_t firstIndex);
    void keepTrellisDetail(float *decided, size_t count, int64_t firstIndex);
    // Runs the keeper where wanted; it starts afresh after a while unwanted.
    void giveBackDetail(DetailKeeper &keeper, bool &keeping, bool wanted, float *luminance,
                        const std::complex<float> *baseband, size_t count);
    double lineSamples() const;
    void decodeSatellite(const float *audio, size_t count);
    void finishSatellite(); // the lines the end of a recording leaves
    // Appends each whole line to the picture under way, or keeps it for the
    // picture that goes on from a full one.
    void takeSatelliteLines(const std::vector<uint8_t> &lines);
    size_t lookAhead() const;
    bool waitsForProgram(bool pauseAfterFinish, size_t keepBack) const;
    void rewindTo(int64_t sample);
    // A sender begins its stop signal where its last line ends. Where the
    // start signal's end did not tell the phasing pulse's convention and a
    // stop seen plainly begins where the other convention puts a row's
    // start, the picture is moved there before it ends.
    void placeByTheStop(const ControlEvent &stop);
    bool drain(bool pauseAfterFinish, size_t keepBack);
    bool applyDueEvent(int64_t position);
    void writePicture(size_t count);
    // Paints over what crashes spoiled among the samples the raw sampler
    // reads for the next `count` it writes.
    void concealCrashes(size_t count);
    // Takes each line at the sender's own length from here on, where its
    // phasing lines showed one clearly other than the slant's.
    void followSendersLines();
    // The stream index of the first sample kept (pending_[0]).
    int64_t pendingStartIndex() const { return pendingFirstIndex_ - static_cast<int64_t>(pendingRead_); }
    // The signal kept, as the raw sampler reads it.
    RawSampler::View pendingView() const;
    // The last `count` raw samples before the picture's first: how its
    // phasing lines begin.
    std::vector<uint8_t> rawBeforePicture(size_t count);
    void forgetWrittenSamples();
    void apply(const FaxTransition &transition);
    void beginPicture(bool followsFull);
    // What began the picture a transition begins, as GetFaxStartTime names it.
    const char *begunBy(const FaxTransition &transition) const;
    void finishFullPicture();
    // Pictures are the satellite decoder's lines, not the radiofax demodulator's.
    bool satelliteLines() const;
    // Latches the finished time of the picture that just ended, unless it was
    // a short stretch of free run between faxes.
    void reportFinished();
    void publishStatus();
    size_t pendingCount() const { return pending_.size() - pendingRead_; }
    void dropPending(size_t count);
    void clearPending();
    size_t seconds(double s) const { return static_cast<size_t>(s * workingRate_); }

    FaxTimeLatches &latches_;
    FaxStateMachine stateMachine_;
    PictureAssembler assembler_;
    PhasingAligner phasingAligner_{kRawPerLine, RawSampler::contentLead(kRawPerColumn)};
    SmoothingShape smoothingShape_ = SmoothingShape::none();
    unsigned decimation_ = 1; // of the raw rate at 120 lines a minute
    // Made for the audio rate by configureFor():
    std::unique_ptr<FmDemodulator> demodulator_;
    std::unique_ptr<ControlSignalDetector> detector_;
    std::unique_ptr<SmoothingFilter> smoothing_;
    std::unique_ptr<DetailKeeper> detailKeeper_;
    bool keepingDetail_ = false;
    std::unique_ptr<VerticalSmoother> verticalSmoother_;
    bool smoothingColumns_ = false;
    std::unique_ptr<TrellisDemodulator> trellis_;
    std::unique_ptr<SmoothingFilter> trellisSmoothing_; // the program's smoothing, on what the trellis decides
    std::unique_ptr<VerticalSmoother> trellisColumns_;  // the lines' noise averaged out, on what the trellis decides
    std::unique_ptr<DetailKeeper> trellisDetail_;       // fine detail the trellis smooths over, given back
    bool trellisKeepingDetail_ = false;
    bool trellisDeciding_ = false;
    int64_t trellisOrigin_ = 0; // stream index of the trellis's first sample since its reset
    std::vector<float> decided_;
    std::unique_ptr<RawSampler> rawSampler_;
    std::unique_ptr<SatelliteLineDecoder> satellite_;
    double inputRate_ = 0.0;
    double workingRate_ = kRawRate;

    std::vector<float> audio_; // a recording's samples short of a whole chunk wait here
    FmDemodulator::Output demodulated_;
    std::vector<uint8_t> rawBytes_;
    std::vector<uint8_t> satelliteLines_;
    std::vector<uint8_t> linesAfterFull_; // satellite lines that came past a full picture
    std::vector<ControlEvent> events_;

    std::vector<float> pending_; // demodulated, not yet turned into picture
    // The whole channel sample for sample with pending_, and whether each
    // luminance sample is still its plain discriminator (a clean signal).
    std::vector<std::complex<float>> pendingBaseband_;
    std::vector<uint8_t> pendingPlain_;
    CrashConcealer concealer_; // marks in stream indices
    size_t pendingRead_ = 0;
    int64_t pendingFirstIndex_ = 0; // stream index of pending_[pendingRead_]
    int64_t streamIndex_ = 0;       // stream index of the next demodulated sample
    int64_t processedUntil_ = 0;    // the picture's blocks have run on the samples before this stream index
    float luminanceBias_ = 0.0f;
    bool startEndSharp_ = false;   // the last start's end was seen plainly
    bool measuringLines_ = false;  // the picture's phasing lines may still show the sender's line length
    bool wasReceiving_ = false;    // as of the last transition applied
    uint64_t finishedPicture_ = 0; // the picture the latched finished time belongs to
    int64_t finishedAt_ = 0;       // Unix seconds of the last finished picture
    // The audio that filled the last full picture goes on (the same audio
    // rate since): the next picture can go on from it.
    bool audioGoesOnFromFull_ = false;

    std::atomic<FaxStatus> publishedStatus_{FaxStatus::Waiting};
    std::atomic<bool> publishedAuto_{false};
    std::atomic<int64_t> startShownUntilNs_{0};
};

} // namespace dvd
