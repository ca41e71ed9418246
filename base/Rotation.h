#pragma once

#include "base/settings/Choices.h"

#include <cstdint>

namespace rv {

// A picture's rotation as the receive window and the image editor offer it:
// quarter turns clockwise, a popup row each.
inline constexpr Choices<4> kRotationChoices{{{{"0°", 0}, {"90°", 1}, {"180°", 2}, {"270°", 3}}}, 0};

// Any whole number of quarter turns as 0 to 3.
constexpr int quarterTurns(int64_t rotation)
{
    return int(((rotation % 4) + 4) % 4);
}

} // namespace rv
