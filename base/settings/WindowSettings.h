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
    kSyslogWindowNumber = 0,
    kBroadcastScheduleWindowNumber = 1,
    kLogbookWindowNumber = 2,
    kGraphicalScheduleWindowNumber = 3,
    kProgrammableScheduleWindowNumber = 4,
};

// Where the windows were: the receive window's frame, and the open flag and
// frame of each secondary window by window number.
struct WindowSettings {
    int64_t receiveWindowLeft = 0;
    int64_t receiveWindowTop = 0;
    int64_t receiveWindowWidth = 0;
    int64_t receiveWindowHeight = 0;
    std::array<bool, kWindowSlots> windowWasOpen{};
    std::array<int64_t, kWindowSlots> windowLeft{};
    std::array<int64_t, kWindowSlots> windowTop{};
    std::array<int64_t, kWindowSlots> windowWidth{};
    std::array<int64_t, kWindowSlots> windowHeight{};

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
            setting<&S::receiveWindowLeft>({.place = 19, .stored = Stored::Int32, .repair = coordinateRule}),
            setting<&S::receiveWindowTop>({.place = 20, .stored = Stored::Int32, .repair = coordinateRule}),
            setting<&S::receiveWindowWidth>({.place = 21, .stored = Stored::Int32, .repair = sideRule}),
            setting<&S::receiveWindowHeight>({.place = 22, .stored = Stored::Int32, .repair = sideRule}),
            WindowTable<S, kWindowSlots>{.wasOpen = &S::windowWasOpen,
                                         .frame = {&S::windowLeft, &S::windowTop, &S::windowWidth, &S::windowHeight},
                                         .frameRepair = {coordinateRule, coordinateRule, sideRule, sideRule},
                                         .place = 59},
        };
    }

    bool operator==(const WindowSettings &) const = default;
};

} // namespace rv
