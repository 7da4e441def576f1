#pragma once

#include <filesystem>

#include <nlohmann/json.hpp>

namespace orva {

// What an item is now, enough to tell later whether anything changed: null when nothing is
// there; a file's size and modification time; a link's target; a folder's listing (every entry
// below it with its kind, and size and time for files).
nlohmann::ordered_json snapshot(const std::filesystem::path &path);

} // namespace orva
