#pragma once

#include "base/MemberName.h"

#include <QColor>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

namespace rv {

// How the preferences record keeps a setting.
enum class Stored {
    NotKept,          // lives only while the program runs
    Int32,            // the low 32 bits, read back sign-extended
    UInt32,           // the low 32 bits, read back zero-extended
    Real,             // a binary64 double
    Flag,             // one byte, 1 or 0
    RetiredFlag,      // an older flag: read back as stored, always written as 0
    FlagWord,         // a flag as UInt32, 1 or 0; any other number is damage and reads as the default
    InvertedFlagWord, // the same with 0 for on and 1 for off
    Text,             // one length byte, then at most 255 bytes of UTF-8
    TextList,         // a UInt32 count, then that many texts
};

// A setting's repair rule: the value to keep for one that was read back from
// the preferences record (or typed into a field under the same rule), or
// nothing when the setting takes its default instead.
template <class T> using RepairRule = std::optional<T> (*)(const T &);

inline constexpr int kNotKept = 0;

// A port number the network takes: 1 to 65535. Anything else is no port (a
// number of 70000 must not wrap round to port 4464).
inline std::optional<uint16_t> networkPort(int64_t number)
{
    return number >= 1 && number <= 65535 ? std::optional(uint16_t(number)) : std::nullopt;
}

// A port setting: a network port, or 0 for none.
inline std::optional<int64_t> portRule(const int64_t &port)
{
    return port == 0 || networkPort(port) ? std::optional(port) : std::nullopt;
}

// How a setting of type T is kept: its place in the preferences record (the
// field number, counted from 1; kNotKept for a setting the file does not
// hold), how the record keeps it, its repair rule, and whether a first start
// (no preferences file anywhere) sets it to its default.
template <class T> struct Keeping {
    int place = kNotKept;
    Stored stored = Stored::NotKept;
    RepairRule<T> repair = nullptr;
    bool firstRunDefault = false;
};

// One row of an area's settings table: the setting (a member of the area,
// whose initializer is its default), its name and how it is kept.
template <class Area, class T> struct Setting : Keeping<T> {
    T Area::*member;
    std::string_view name;
};

// A row as the tables write it, `setting<&S::slantFactor>({.place = 9, ...})`:
// the member's type gives the row's, so every compiler of the language's
// current standard takes it (designated initializers do not deduce a class
// template's arguments before clang 17).
template <class Pointer> struct MemberPointer;
template <class Area, class T> struct MemberPointer<T Area::*> {
    using Row = Setting<Area, T>;
    using Value = T;
};
template <auto Member>
constexpr typename MemberPointer<decltype(Member)>::Row
setting(Keeping<typename MemberPointer<decltype(Member)>::Value> keeping = {})
{
    return {keeping, Member, memberName<Member>()};
}

// Colours kept together: red, green and blue of each as UInt32, taking the
// places from `firstPlace` on (three a colour). They are read whole or not at
// all; values above 255 read as 255, and a set whose values are all 0 reads
// as the defaults.
template <class Area, std::size_t N> struct ColourSet {
    std::array<QColor Area::*, N> members;
    int firstPlace;
    bool firstRunDefault = false;
};

// Parallel arrays kept as one place of the record: entry i of each array in
// turn, for i from 0 up, the first array as Flags and the others as Int32.
// Each column of the frame has its repair rule.
template <class Area, std::size_t N> struct WindowTable {
    std::array<bool, N> Area::*wasOpen;
    std::array<std::array<int64_t, N> Area::*, 4> frame; // left, top, width, height
    std::array<RepairRule<int64_t>, 4> frameRepair;
    int place;
};

// How a message names a row of an area's table: a setting by its area, its
// member and its field, "SavingSettings::folderPerDay, field 37"; a colour
// set or the window table by its first field.
template <class Row> std::string describedRow(const Row &row)
{
    if constexpr (requires { row.name; })
        return std::string(row.name) + ", field " + std::to_string(row.place);
    else if constexpr (requires { row.members; })
        return "the colours from field " + std::to_string(row.firstPlace);
    else
        return "the window table, field " + std::to_string(row.place);
}

// What `value` becomes for the setting `member` under its table's repair rule.
template <class Area, class T> T repairedSetting(T Area::*member, const T &value)
{
    std::optional<T> repaired = value;
    std::apply(
        [&](const auto &...row) {
            auto apply = [&](const auto &entry) {
                if constexpr (std::is_same_v<std::decay_t<decltype(entry)>, Setting<Area, T>>)
                    if (entry.member == member && entry.repair)
                        repaired = entry.repair(value);
            };
            (apply(row), ...);
        },
        Area::settingsTable());
    return repaired ? *repaired : Area{}.*member;
}

} // namespace rv
