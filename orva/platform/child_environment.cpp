/*
 * Builds the "NAME=value" list a child process starts with. child_entries tests the name of each
 * inherited entry against the caller's replacements and against WITHHELD_VARIABLES, then appends
 * the replacements. Both tests go through same_name, so they agree on letter case.
 */
#include "orva/platform/child_environment.hpp"

#include <algorithm>

namespace orva::platform {
namespace {

char ascii_upper(char c) {
    // Folds ASCII letters only, whatever the locale; other bytes have to match exactly.
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_upper(a[i]) != ascii_upper(b[i]))
            return false;
    return true;
}

} // namespace

std::vector<std::string> child_entries(const std::vector<std::string_view> &inherited,
                                       const std::vector<std::pair<std::string, std::string>> &set) {
    std::vector<std::string> entries;
    for (auto entry : inherited) {
        // Windows' "=C:=C:\work" entries name a drive's working folder; their name starts after the '='.
        const auto name = entry.substr(0, entry.find('=', 1));
        // An inherited "Path=/bin" is dropped when `set` names "PATH", so the child does not get
        // both spellings.
        const auto replaced =
            std::any_of(set.begin(), set.end(), [&](const auto &s) { return same_name(s.first, name); });
        if (!replaced && !withheld_from_children(name))
            entries.emplace_back(entry);
    }
    // Added as given and in order: only inherited entries pass the withheld test.
    for (const auto &[name, value] : set)
        entries.push_back(name + "=" + value);
    return entries;
}

bool withheld_from_children(std::string_view name) {
    for (auto withheld : WITHHELD_VARIABLES)
        if (same_name(name, withheld))
            return true;
    return false;
}

} // namespace orva::platform
