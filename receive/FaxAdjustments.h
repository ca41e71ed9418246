#pragma once

#include <cstdint>

namespace rv {

// The values behind the receive window's adjustment and switch controls.
// Slant steps change the slant factor itself (left adds, right subtracts);
// offset steps change the line offset in pixels (left adds, right subtracts).
class FaxAdjustments {
public:
    // The smallest button step is half the smallest menu step.
    static constexpr double kSlantButtonStep = 0.000001;
    static constexpr double kSlantMenuStep = 0.000002;
    static constexpr double kSlantMoreStep = 0.00005;
    static constexpr double kSlantMostStep = 0.001;
    static constexpr double kNoSlant = 1.0;

    static constexpr int64_t kShiftStep = 1;
    static constexpr int64_t kShiftMoreStep = 10;
    static constexpr int64_t kShiftMostStep = 100;
};

} // namespace rv
