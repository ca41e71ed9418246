#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace rv {

// The name of the member `Member` points to, with its class, as the compiler
// spells the pointer: "SavingSettings::folderPerDay" for
// &rv::SavingSettings::folderPerDay. It names a setting or a handler in
// messages.
template <auto Member> consteval std::string_view memberName()
{
    // GCC: "... [with auto Member = &rv::SavingSettings::folderPerDay; ...]";
    // clang: "... [Member = &rv::SavingSettings::folderPerDay]".
    std::string_view spelled = __PRETTY_FUNCTION__;
    spelled.remove_prefix(spelled.find("Member = &") + std::string_view("Member = &").size());
    spelled = spelled.substr(0, spelled.find_first_of(";]"));
    if (spelled.starts_with("rv::"))
        spelled.remove_prefix(std::string_view("rv::").size());
    return spelled;
}

// The member's own name, without its class ("folderPerDay"), as a text that
// lives as long as the program and ends in a NUL.
template <auto Member> struct BareMemberName {
    static constexpr std::string_view spelled = memberName<Member>();
    static constexpr std::string_view bare = spelled.substr(spelled.rfind(':') + 1);
    static constexpr std::array<char, bare.size() + 1> text = [] {
        std::array<char, bare.size() + 1> characters{};
        for (std::size_t i = 0; i < bare.size(); ++i)
            characters[i] = bare[i];
        return characters;
    }();
};

} // namespace rv
