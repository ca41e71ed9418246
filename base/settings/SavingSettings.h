/*
 * Describes how received images are saved and where each choice sits in the preferences record.
 * The file-type popup and the repair of a stored type share saveFormatChoices, so they always
 * agree.
 */
#pragma once

#include "base/settings/Choices.h"
#include "base/settings/SettingsTable.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace rv {

// The file type of saved images.
enum SaveFormat : int64_t { kSaveFormatJpeg = 0, kSaveFormatPng = 1 };

// Saving received images.
struct SavingSettings {
    static constexpr Choices<2> saveFormatChoices{{{{"JPG", kSaveFormatJpeg}, {"PNG", kSaveFormatPng}}},
                                                  kSaveFormatJpeg};

    QString saveDirectory; // native path of the image folder
    int64_t saveFormat = saveFormatChoices.byDefault;
    bool folderPerDay = false; // a sub-folder per day
    bool copyToClipboard = false;

    static constexpr auto settingsTable()
    {
        using S = SavingSettings;
        // Field 17 holding 7 matches no row, so kept() returns nothing and the type reads back as
        // JPG; the folder, as Text, keeps at most 255 bytes.
        return std::tuple{
            setting<&S::saveDirectory>({.place = 16, .stored = Stored::Text}),
            setting<&S::saveFormat>({.place = 17,
                                     .stored = Stored::UInt32,
                                     .repair = [](const int64_t &format) { return saveFormatChoices.kept(format); }}),
            setting<&S::folderPerDay>({.place = 37, .stored = Stored::Flag}),
            setting<&S::copyToClipboard>({.place = 46, .stored = Stored::Flag}),
        };
    }

    bool operator==(const SavingSettings &) const = default;
};

} // namespace rv
