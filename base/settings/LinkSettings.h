#pragma once

#include "base/settings/Choices.h"
#include "base/settings/SettingsTable.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace rv {

// Receiver-control types.
enum ControlType : int64_t {
    kNoControl = 0,
    kSdrDxControl = 1,
    kSdrUnoPlugin = 2,
    kEladSw2 = 3,
    kSdrSharpNetRemote = 4,
};

// The link to the receiver or receiver program.
struct LinkSettings {
    // The receiver-control types as the Preferences window's popup lists them.
    static constexpr Choices<5> controlTypeChoices{{{{"No Control", kNoControl},
                                                     {"SdrDx Control", kSdrDxControl},
                                                     {"sdrUNO Plugin", kSdrUnoPlugin},
                                                     {"Elad SW2", kEladSw2},
                                                     {"SDR# NetRemote", kSdrSharpNetRemote}}},
                                                   kNoControl};

    int64_t controlType = controlTypeChoices.byDefault;
    QString controlAddress = QStringLiteral("127.0.0.1"); // computer running ELAD FDM-SW2 or SDR#
    int64_t sdrDxSendPort = 0;                            // SdrDx: the port texts go to
    int64_t sdrDxListenPort = 0;                          // SdrDx: the port reports come in on
    // The links and the audio stream listen on 127.0.0.1 only, and texts go
    // to 127.0.0.1 instead of the broadcast address.
    bool useLoopback = false;
    QString sdrUnoCompanionPath;    // an auxiliary program, only kept
    bool retiredSdrUnoFlag = false; // an older flag for the sdrUNO choice
    // The fixed ports of the sdrUNO plug-in and the engine's audio stream;
    // not kept, settings only so that tests can use free ports.
    int64_t sdrUnoListenPort = 58283;
    int64_t sdrUnoSendPort = 58284;
    int64_t satelliteReportPort = 58287; // satellite reports, for every UDP link
    int64_t audioListenerPort = 58286;

    static constexpr auto settingsTable()
    {
        using S = LinkSettings;
        return std::tuple{
            setting<&S::sdrDxSendPort>({.place = 42, .stored = Stored::UInt32, .repair = portRule}),
            setting<&S::sdrDxListenPort>({.place = 43, .stored = Stored::UInt32, .repair = portRule}),
            setting<&S::sdrUnoCompanionPath>({.place = 44, .stored = Stored::Text}),
            setting<&S::retiredSdrUnoFlag>({.place = 47, .stored = Stored::RetiredFlag}),
            setting<&S::useLoopback>({.place = 48, .stored = Stored::FlagWord}),
            setting<&S::controlAddress>(
                {.place = 55,
                 .stored = Stored::Text,
                 .repair =
                     [](const QString &address) { return address.isEmpty() ? std::nullopt : std::optional(address); },
                 .firstRunDefault = true}),
            setting<&S::sdrUnoListenPort>(),
            setting<&S::sdrUnoSendPort>(),
            setting<&S::satelliteReportPort>(),
            setting<&S::audioListenerPort>(),
            setting<&S::controlType>({.place = 56,
                                      .stored = Stored::UInt32,
                                      .repair = [](const int64_t &type) { return controlTypeChoices.kept(type); }}),
        };
    }

    // A record that holds the older sdrUNO flag asks for the sdrUNO choice,
    // whatever type it holds; the flag is never written back.
    static void afterReading(LinkSettings &links)
    {
        if (links.retiredSdrUnoFlag)
            links.controlType = kSdrUnoPlugin;
    }

    bool operator==(const LinkSettings &) const = default;
};

} // namespace rv
