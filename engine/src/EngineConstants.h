// Fixed geometry and signal constants shared by the engine's blocks.
#pragma once

#include <cstddef>

namespace dvd {

constexpr int kColumns = 1810;                           // bitmap columns and raw samples of a nominal row
constexpr int kRows = 4000;                              // bitmap rows
constexpr size_t kRawBytes = 10000000;                   // raw line buffer size
constexpr double kRawPerColumn = 1.01519;                // raw samples per bitmap column at slant 1
constexpr double kRawPerLine = kColumns * kRawPerColumn; // raw samples per nominal line

constexpr double kBlackHz = 1500.0;
constexpr double kWhiteHz = 2300.0;
constexpr double kCentreHz = (kBlackHz + kWhiteHz) / 2.0;
constexpr double kShiftHz = kWhiteHz - kBlackHz;

// Control signals: luminance keying (or plain audio tones) at these rates.
constexpr double kStartToneIoc576Hz = 300.0;
constexpr double kStartToneIoc288Hz = 675.0;
constexpr double kStopToneHz = 450.0;

// Raw samples a second at 120 lines a minute (half as many at 60).
constexpr double kRawRate = 2.0 * kRawPerLine;

constexpr double kMinSampleRate = 2000.0;
constexpr double kMaxSampleRate = 384000.0;

inline bool isValidSampleRate(double rate)
{
    return rate >= kMinSampleRate && rate <= kMaxSampleRate;
}

} // namespace dvd
