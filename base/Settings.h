#pragma once

#include "base/settings/AudioSettings.h"
#include "base/settings/GeneralSettings.h"
#include "base/settings/KiwiSettings.h"
#include "base/settings/LinkSettings.h"
#include "base/settings/ReceiveSettings.h"
#include "base/settings/SatelliteSettings.h"
#include "base/settings/SavingSettings.h"
#include "base/settings/ScheduleSettings.h"
#include "base/settings/SpectrumSettings.h"
#include "base/settings/WindowSettings.h"

#include <tuple>

namespace rv {

// Every setting of the program, by area. The application object owns the one
// Settings of a run and hands each part what it needs by reference; a test
// makes a fresh one. Each area's table (its settingsTable()) gives every
// setting's place in the preferences record, how it is kept and its repair
// rule; the member initializers are the defaults.
struct Settings {
    GeneralSettings general;
    ReceiveSettings receive;
    AudioSettings audio;
    SavingSettings saving;
    SpectrumSettings spectrum;
    LinkSettings links;
    SatelliteSettings satellite;
    ScheduleSettings schedule;
    KiwiSettings kiwi;
    WindowSettings windows;

    static constexpr auto areas()
    {
        return std::tuple{&Settings::general,  &Settings::receive, &Settings::audio,     &Settings::saving,
                          &Settings::spectrum, &Settings::links,   &Settings::satellite, &Settings::schedule,
                          &Settings::kiwi,     &Settings::windows};
    }

    bool operator==(const Settings &) const = default;
};

namespace settings_detail {
template <class Member> struct AreaOf;
template <class Area> struct AreaOf<Area Settings::*> {
    using type = Area;
};
} // namespace settings_detail

// Calls `visit(area, row)` for every row of every area's table, where `area`
// is the area's member of Settings.
template <class Visit> void forEachSettingsRow(Visit &&visit)
{
    auto oneArea = [&](auto area) {
        std::apply([&](const auto &...row) { (visit(area, row), ...); },
                   settings_detail::AreaOf<decltype(area)>::type::settingsTable());
    };
    std::apply([&](auto... area) { (oneArea(area), ...); }, Settings::areas());
}

// Runs each area's step after a reading of the preferences record, for the
// areas that have one.
inline void afterReadingSettings(Settings &settings)
{
    std::apply(
        [&](auto... area) {
            auto step = [&](auto member) {
                using Area = typename settings_detail::AreaOf<decltype(member)>::type;
                if constexpr (requires(Area & a) { Area::afterReading(a); })
                    Area::afterReading(settings.*member);
            };
            (step(area), ...);
        },
        Settings::areas());
}

} // namespace rv
