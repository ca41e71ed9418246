#pragma once

#include <QString>

#include <cstdint>

namespace rv {

class EngineClient;

// The engine polls of the 250 ms status tick: status text, start and finish
// times of a fax, and the spectrum with its smoothed copy.
class ReceptionPolling {
public:
    // Engine times count seconds from 1970; the program's date seconds from 1904.
    static constexpr double kUnixToDateSeconds = 2082844800.0;
    // Doubles in each of the window's spectrum blocks.
    static constexpr int64_t kSpectrumBlockPoints = 4096;
    static constexpr double kSpectrumNew = 0.08;
    static constexpr double kSpectrumKept = 0.92;

    // A status text beginning "Start" marks a newly detected fax start.
    static bool announcesStart(const QString &statusText);
    // Date seconds of a fax the engine finished since the last poll, else 0.
    static double finishedFaxTime(EngineClient &engine);
    // A picture the engine began since the last poll: its start in date
    // seconds (0: none), and whether a start signal began it (a fax); Start,
    // free run and a full picture before it begin pictures of their own.
    struct PictureStart {
        double time = 0.0;
        bool byStartSignal = false;
    };
    static PictureStart newStart(EngineClient &engine);
    // The current time as UTC date seconds.
    static double nowDateSeconds();

    // How many spectrum points to ask for a canvas of that width: never
    // more than the spectrum blocks hold.
    static int64_t spectrumPoints(int64_t canvasWidth);
    // Fetches the spectrum for a canvas of that width into `current` and
    // folds it into `average` (an exponential average of about 3 s). False,
    // with both left as they were, when the engine has no new frame (the
    // same values as before: no input, or the engine not running).
    static bool fetchSpectrum(EngineClient &engine, int64_t canvasWidth, double *current, double *average);

private:
    static double toDateSeconds(int64_t engineTime);
};

} // namespace rv
