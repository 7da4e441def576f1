#pragma once

#include <filesystem>

#include <nlohmann/json.hpp>

namespace orva {

using Settings = nlohmann::ordered_json;

// The thirteen defaults, in their fixed order.
Settings default_settings();

// Defaults, then the project root's config/settings.json, then the data root's (when it is
// another file). A file that cannot be read, is not UTF-8 JSON or whose top level is not an
// object is skipped silently.
Settings load_settings(const std::filesystem::path &project_root, const std::filesystem::path &data_root);

} // namespace orva
