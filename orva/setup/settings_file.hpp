#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace orva {

// The settings file the user's own choices go to: the data root's config/settings.json, read
// last at start-up so that it wins over the shipped one.
std::filesystem::path user_settings_file(const std::filesystem::path &data_root);

// Sets one key in the user's settings file and keeps every other key as it was, in its order.
// The new file replaces the old in one step, so a crash never leaves half a file. A file that
// exists but is not a JSON object is left alone. Returns why it failed, in Malay, or nothing.
std::optional<std::string> save_setting(const std::filesystem::path &data_root, std::string_view key,
                                        const nlohmann::ordered_json &value);

} // namespace orva
