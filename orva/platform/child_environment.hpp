#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orva::platform {

// The variables that hold the cloud model's key.
inline constexpr std::array<std::string_view, 2> WITHHELD_VARIABLES{"GEMINI_API_KEY", "GOOGLE_API_KEY"};

// Whether a variable is kept from every child ORVA starts: the cloud model's key is ORVA's to
// send, not a script's or a browser's to read. Any letter case counts, as Windows reads names.
bool withheld_from_children(std::string_view name);

// Entries without the withheld variables and without those `set` names, then `set` itself.
std::vector<std::string> child_entries(const std::vector<std::string_view> &inherited,
                                       const std::vector<std::pair<std::string, std::string>> &set);

// This process's environment as "NAME=value" entries, without the withheld variables, then
// `set` (each replacing an inherited variable of the same name): the one environment every
// child is started with.
std::vector<std::string> child_environment(const std::vector<std::pair<std::string, std::string>> &set = {});

} // namespace orva::platform
