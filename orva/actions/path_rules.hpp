#pragma once

// Path helpers shared by the facade's files; not part of its interface.
#include <filesystem>
#include <string>
#include <string_view>

namespace orva {

// Whether `path` is `base` or lies below it, comparing whole components (never text prefixes).
bool is_same_or_below(const std::filesystem::path &path, const std::filesystem::path &base);

// A typed path with a leading "~" and the environment references (%NAME%, $NAME, ${NAME})
// expanded, as resolution does before anything else.
std::string expand_typed_path(std::string_view typed);

// A path as messages show it.
std::string path_text(const std::filesystem::path &path);

} // namespace orva
