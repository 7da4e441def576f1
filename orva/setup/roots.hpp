#pragma once

#include <filesystem>

namespace orva {

// Where the shipped read-only files are, and where the program writes.
struct Roots {
    std::filesystem::path project;
    std::filesystem::path data;
};

// A program run from its build tree uses the source tree for both; an installed one finds
// its shipped files beside itself (../share/orva) and writes under the user's data folder,
// in "ORVA AI".
Roots choose_roots(const std::filesystem::path &executable, const std::filesystem::path &source_dir,
                   const std::filesystem::path &build_dir);

} // namespace orva
