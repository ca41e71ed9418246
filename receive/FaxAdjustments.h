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

    // Rows of the IOC and speed popups: the first row is 288 and 60 LPM,
    // any other row 576 and 120 LPM.
    static int64_t iocForRow(int row);
    static int64_t lpmForRow(int row);

    // The flag a check box stores: 1 ticked, 0 clear.
    static int64_t flagForBox(bool ticked);
    // A menu toggle turns 0 into 1 and 1 into 0 (1 minus the flag); the
    // check box, like the menu's check mark, is ticked only by exactly 1.
    static int64_t toggledFlag(int64_t flag);
    static bool ticksBox(int64_t flag);
};

} // namespace rv
