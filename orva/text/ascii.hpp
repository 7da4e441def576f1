#pragma once

#include <string>
#include <string_view>

// ASCII-only letter case, for protocol text (header names, schemes) and the fast paths in front
// of full Unicode folding.
namespace orva::text {

constexpr char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline void ascii_lower_in_place(std::string &text) {
    for (auto &c : text)
        c = ascii_lower(c);
}

inline std::string ascii_lower(std::string_view text) {
    std::string out(text);
    ascii_lower_in_place(out);
    return out;
}

// Whether `text` starts with `lower_prefix` (given in lower case), ignoring ASCII case.
constexpr bool starts_with_ascii_ci(std::string_view text, std::string_view lower_prefix) {
    if (text.size() < lower_prefix.size())
        return false;
    for (std::size_t i = 0; i < lower_prefix.size(); ++i)
        if (ascii_lower(text[i]) != lower_prefix[i])
            return false;
    return true;
}

} // namespace orva::text
