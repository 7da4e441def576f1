#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace orva {

// The program's settings, read once at start-up; each field starts at its default.
struct Settings {
    std::string ollama_url = "http://127.0.0.1:11434";
    std::string ollama_model = "qwen2.5:3b";
    std::string google_ai_model = "gemini-3.6-flash";
    // Absent: questions assume no country.
    std::optional<std::string> default_country = "Malaysia";
    bool speak_responses = true;
    std::string tts_voice = "ms-MY-OsmanNeural";
    std::string tts_rate = "-3%";
    std::string tts_pitch = "-10Hz";
    std::string tts_volume = "+0%";
    long long tts_max_chars = 2200;
    long long sapi_rate = 0;
    bool full_access_mode = true;
    bool ai_windows_planner = true;
};

// The settings named in a JSON object, one rule for every key of a kind; a missing key, and a
// value that cannot be one of its kind, keeps the default:
// - a switch follows JSON truth: false, 0, "", null, [] and {} are off, anything else on;
// - a text takes a string as it is (default_country also takes null, meaning no country);
// - a number takes an integer, or the integer part of any other finite number.
// Keys the program does not know are ignored.
Settings parse_settings(const nlohmann::ordered_json &values);

// Defaults, then the project root's config/settings.json, then the data root's (when it is
// another file); a key in a later file replaces the earlier value whole. A file that cannot be
// read, is not UTF-8 JSON or whose top level is not an object is skipped silently.
Settings load_settings(const std::filesystem::path &project_root, const std::filesystem::path &data_root);

} // namespace orva
