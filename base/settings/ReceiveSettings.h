#pragma once

#include "base/settings/Choices.h"
#include "base/settings/SettingsTable.h"

#include <cmath>
#include <cstdint>
#include <optional>

namespace rv {

// Fax types: the rows of the receive window's mode popup.
enum FaxType : int64_t { kFaxTypeGrey = 0, kFaxTypeTwoLevel = 1, kFaxTypeSatellite = 2 };

// The slant factor's one rule (1.0 is no correction). The controls and a
// broadcast's skew may drive the factor anywhere while the program runs, and
// it is sent as it is; but a factor outside 0.8 to 1.2 is not a correction any
// broadcast needs, so it is not taken from the preferences file at the next
// start (it reads as 1.0). A factor that is not a finite number above 0 is
// never used: the engine and the slant label would get nonsense.
struct SlantRule {
    static constexpr double kLowestKept = 0.8;
    static constexpr double kHighestKept = 1.2;

    // The rule for a stored factor (the table's repair rule).
    static std::optional<double> kept(const double &slant)
    {
        if (std::isfinite(slant) && slant >= kLowestKept && slant <= kHighestKept)
            return slant;
        return std::nullopt;
    }
    // The rule for a factor about to be used.
    static std::optional<double> usable(const double &slant)
    {
        if (std::isfinite(slant) && slant > 0.0)
            return slant;
        return std::nullopt;
    }
};

// The zoom factor of the receive window's picture has one rule: a finite
// number above 0 and at most 100, kept the same way while the program runs and
// when it is read back. Zoom In and Zoom Out take their step only while the
// result stays within it (and is a normal number), so each can be undone by the
// other.
struct ZoomRule {
    static constexpr double kHighest = 100.0;
    static constexpr double kInFactor = 1.25;
    static constexpr double kOutFactor = 0.8;

    static std::optional<double> kept(const double &zoom)
    {
        if (std::isfinite(zoom) && zoom > 0.0 && zoom <= kHighest)
            return zoom;
        return std::nullopt;
    }
    static double zoomedIn(double zoom) { return stepped(zoom, zoom * kInFactor); }
    static double zoomedOut(double zoom) { return stepped(zoom, zoom * kOutFactor); }

private:
    static double stepped(double zoom, double next) { return std::isnormal(next) && kept(next) ? next : zoom; }
};

// The receive window's fax controls. The popups' rows are each setting's
// choices.
struct ReceiveSettings {
    static constexpr Choices<3> faxTypeChoices{
        {{{"Gray ", kFaxTypeGrey}, {"B&W", kFaxTypeTwoLevel}, {"Sat", kFaxTypeSatellite}}}, kFaxTypeGrey};
    // Index of cooperation: 288 stretches each line to two rows of the picture.
    static constexpr int64_t kDoubledLinesIOC = 288;
    static constexpr Choices<2> iocChoices{{{{"288", kDoubledLinesIOC}, {"576", 576}}}, 576};
    static constexpr bool doublesLines(int64_t ioc) { return ioc == kDoubledLinesIOC; }
    static constexpr Choices<2> lpmChoices{{{{"60 LPM", 60}, {"120 LPM", 120}}}, 120};

    double slantFactor = 1.0;
    double zoomFactor = 1.0;
    int64_t faxType = faxTypeChoices.byDefault;
    bool invertFax = false;
    int64_t indexOfCooperation = iocChoices.byDefault;
    bool autoMode = true;
    bool autoSave = false;
    bool freeRun = false;
    int64_t linesPerMinute = lpmChoices.byDefault;
    bool invertScrollWheel = false;

    static constexpr auto settingsTable()
    {
        using S = ReceiveSettings;
        return std::tuple{
            setting<&S::invertScrollWheel>({.place = 6, .stored = Stored::Flag}),
            setting<&S::slantFactor>(
                {.place = 9, .stored = Stored::Real, .repair = SlantRule::kept, .firstRunDefault = true}),
            setting<&S::zoomFactor>(
                {.place = 10, .stored = Stored::Real, .repair = ZoomRule::kept, .firstRunDefault = true}),
            setting<&S::faxType>({.place = 11,
                                  .stored = Stored::UInt32,
                                  .repair = [](const int64_t &type) { return faxTypeChoices.kept(type); },
                                  .firstRunDefault = true}),
            setting<&S::invertFax>({.place = 12, .stored = Stored::FlagWord, .firstRunDefault = true}),
            setting<&S::indexOfCooperation>({.place = 13,
                                             .stored = Stored::UInt32,
                                             .repair = [](const int64_t &ioc) { return iocChoices.kept(ioc); },
                                             .firstRunDefault = true}),
            setting<&S::autoMode>({.place = 14, .stored = Stored::FlagWord, .firstRunDefault = true}),
            setting<&S::autoSave>({.place = 15, .stored = Stored::FlagWord}),
            setting<&S::freeRun>({.place = 18, .stored = Stored::InvertedFlagWord}),
            setting<&S::linesPerMinute>({.place = 35,
                                         .stored = Stored::UInt32,
                                         .repair = [](const int64_t &lpm) { return lpmChoices.kept(lpm); },
                                         .firstRunDefault = true}),
        };
    }

    bool operator==(const ReceiveSettings &) const = default;
};

} // namespace rv
