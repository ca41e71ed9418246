// Fixed figures of the NOAA APT line format and of the picture the engine paints.
#pragma once

#include <array>
#include <cstdint>

namespace apt {

constexpr double kWordRate = 4160.0; // words a second
constexpr double kLinesPerSecond = 2.0;
constexpr int kWordsPerLine = 2080;
constexpr int kWordsPerChannel = 1040;
constexpr double kSubcarrierHz = 2400.0;

// Words of one channel, in order: sync, space (minute markers), picture, telemetry.
constexpr int kSyncWords = 39;
constexpr int kSpaceWords = 47;
constexpr int kPictureWords = 909;
constexpr int kTelemetryWords = 45;
constexpr int kPictureFirstWord = kSyncWords + kSpaceWords;

// The painted line: channel A in columns 0..904, channel B in 905..1809.
constexpr int kColumns = 1810;
constexpr int kColumnsPerChannel = 905;
constexpr double kWordsPerColumn = double(kWordsPerLine) / kColumns;

// Sync A: 4 black words, 7 cycles of 1040 Hz (2 white, 2 black), 7 black words.
// Sync B: 4 black words, 7 pulses at 832 a second (3 white, 2 black).
constexpr std::array<uint8_t, kSyncWords> kSyncA = {0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0,
                                                    1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr std::array<uint8_t, kSyncWords> kSyncB = {0, 0, 0, 0, 1, 1, 1, 0, 0, 1, 1, 1, 0, 0, 1, 1, 1, 0, 0, 1,
                                                    1, 1, 0, 0, 1, 1, 1, 0, 0, 1, 1, 1, 0, 0, 1, 1, 1, 0, 0};

// Speed of light in km/s, for the range correction.
constexpr double kLightKmPerSecond = 299792.458;

} // namespace apt
