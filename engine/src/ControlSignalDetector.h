// Recognises the radiofax start and stop signals in both forms:
//  - keyed: the demodulated luminance alternates black/white at 300 Hz
//    (IOC 576) or 675 Hz (IOC 288) for the start, 450 Hz for the stop;
//  - plain audio tones at those frequencies below the fax band, seen in the
//    complex baseband (mixed down by the 1900 Hz centre).
// Reports when a start signal has ended and when a stop signal has been
// confirmed, as working-rate sample indices, placed where the start ended and
// the stop began to a sample or two (the picture begins and ends there).
#pragma once

#include <complex>
#include <cstdint>
#include <vector>

#include "BinPowerMeter.h"
#include "ToneEdges.h"
#include "ToneRunTracker.h"

namespace dvd {

struct ControlEvent {
    enum class Kind { StartEnded, StopBegan };
    Kind kind;
    int64_t sample;             // where it takes effect
    double luminanceBias = 0.0; // start only: measured mistuning in luminance units
};

class ControlSignalDetector {
public:
    explicit ControlSignalDetector(double rate);

    // luminance and baseband hold count samples starting at stream index firstSample.
    void process(const float *luminance, const std::complex<float> *baseband, size_t count, int64_t firstSample,
                 std::vector<ControlEvent> &events);

    // True while a start signal is confirmed and still going on.
    bool hearingStart() const { return keyedStart_.confirmed() || toneStart_.confirmed(); }

    void reset();

private:
    void keyedBlockDone(int64_t blockEnd, std::vector<ControlEvent> &events);
    void toneBlockDone(int64_t blockEnd, std::vector<ControlEvent> &events);

    BinPowerMeter keyedMeter_;
    BinPowerMeter toneMeter_;
    ToneRunTracker keyedStart_;
    ToneRunTracker keyedStop_;
    ToneRunTracker toneStart_;
    ToneRunTracker toneStop_;
    ToneEdges keyedEdges_;
    ToneEdges toneEdges_;
    double keyedStartHz_ = 0.0; // the start rate heard last
    double toneStartHz_ = 0.0;
};

} // namespace dvd
