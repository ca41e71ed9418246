#pragma once

// The settings that differ between two states, named for the report of a
// failing input. Numbers are compared as numbers (-0 is 0), NaN as itself.

#include "base/Settings.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace fuzz {

template <class T> bool sameSetting(const T &a, const T &b)
{
    if constexpr (std::is_same_v<T, double>)
        return a == b || std::memcmp(&a, &b, sizeof a) == 0;
    else
        return a == b;
}

// A text with its bytes that are not printable ASCII written as \xNN.
inline std::string escaped(const QString &text)
{
    std::string out;
    for (const char c : text.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02x", byte);
        out += byte >= 0x20 && byte < 0x7f && byte != '\\' ? std::string(1, c) : std::string(hex);
    }
    return out;
}

// How many settings differ; each is named on the error output.
inline int reportDifferences(const rv::Settings &first, const rv::Settings &second)
{
    int differences = 0;
    rv::forEachSettingsRow([&](auto area, const auto &row) {
        if constexpr (requires { row.member; }) {
            const auto &a = first.*area.*row.member;
            const auto &b = second.*area.*row.member;
            if (sameSetting(a, b))
                return;
            ++differences;
            std::fprintf(stderr, "%s differs\n", rv::describedRow(row).c_str());
            if constexpr (std::is_same_v<std::decay_t<decltype(a)>, QString>)
                std::fprintf(stderr, "  \"%s\"\n  \"%s\"\n", escaped(a).c_str(), escaped(b).c_str());
            else if constexpr (std::is_arithmetic_v<std::decay_t<decltype(a)>>)
                std::fprintf(stderr, "  %.17g\n  %.17g\n", double(a), double(b));
        } else if (!(first.*area == second.*area)) {
            ++differences;
            std::fprintf(stderr, "a colour set or window table differs\n");
        }
    });
    return differences;
}

} // namespace fuzz
