#pragma once

#include "base/settings/SettingsTable.h"

#include <array>
#include <cstdint>
#include <optional>

namespace rv {

// Number of entries of the window placement memory (window numbers 0..20).
inline constexpr int kWindowSlots = 21;

// Window numbers of the placement memory.
enum WindowNumber : int {
    kLogWindowNumber = 0,
    kSkedWindowNumber = 1,
    kLoggingsWindowNumber = 2,
    kGraphicalSkedWindowNumber = 3,
    kProgSkedWindowNumber = 4,
};

// Where the windows were: the receive window's frame, and the open flag and
// frame of each secondary window by window number.
struct WindowSettings {
    int64_t windowDisplayPositionX = 0;
    int64_t windowDisplayPositionY = 0;
    int64_t windowDisplayPositionWidth = 0;
    int64_t windowDisplayPositionHeight = 0;
    std::array<bool, kWindowSlots> windowWasOpen{};
    std::array<int64_t, kWindowSlots> windowPositionX{};
    std::array<int64_t, kWindowSlots> windowPositionY{};
    std::array<int64_t, kWindowSlots> windowPositionWidth{};
    std::array<int64_t, kWindowSlots> windowPositionHeight{};

    // Screen coordinates and window sides stay within what a desktop has (the
    // X11 protocol's 16 bits); a side of 0 says that no frame was stored.
    static constexpr int64_t kFarthestCoordinate = 32767;
    static std::optional<int64_t> coordinateRule(const int64_t &coordinate)
    {
        return coordinate >= -kFarthestCoordinate - 1 && coordinate <= kFarthestCoordinate ? std::optional(coordinate)
                                                                                           : std::nullopt;
    }
    static std::optional<int64_t> sideRule(const int64_t &side)
    {
        return side >= 0 && side <= kFarthestCoordinate ? std::optional(side) : std::nullopt;
    }

    static constexpr auto settingsTable()
    {
        using S = WindowSettings;
        return std::tuple{
            setting(&S::windowDisplayPositionX, {.place = 19, .stored = Stored::Int32, .repair = coordinateRule}),
            setting(&S::windowDisplayPositionY, {.place = 20, .stored = Stored::Int32, .repair = coordinateRule}),
            setting(&S::windowDisplayPositionWidth, {.place = 21, .stored = Stored::Int32, .repair = sideRule}),
            setting(&S::windowDisplayPositionHeight, {.place = 22, .stored = Stored::Int32, .repair = sideRule}),
            WindowTable<S, kWindowSlots>{
                .wasOpen = &S::windowWasOpen,
                .frame = {&S::windowPositionX, &S::windowPositionY, &S::windowPositionWidth, &S::windowPositionHeight},
                .frameRepair = {coordinateRule, coordinateRule, sideRule, sideRule},
                .place = 59},
        };
    }

    bool operator==(const WindowSettings &) const = default;
};

} // namespace rv
