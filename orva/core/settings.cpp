#include "orva/core/settings.hpp"

#include <fstream>
#include <optional>
#include <sstream>

#include "orva/text/utf8.hpp"

namespace orva {
namespace {

std::optional<Settings> read_settings_file(const std::filesystem::path &file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    auto text = buffer.str();
    if (!text::is_valid_utf8(text))
        return std::nullopt;
    // A UTF-8 byte-order mark is not JSON, but editors on Windows like to write one.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.erase(0, 3);
    auto parsed = Settings::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return std::nullopt;
    return parsed;
}

} // namespace

Settings default_settings() {
    Settings s = Settings::object();
    s["ollama_url"] = "http://127.0.0.1:11434";
    s["ollama_model"] = "qwen2.5:3b";
    s["google_ai_model"] = "gemini-3.6-flash";
    s["default_country"] = "Malaysia";
    s["speak_responses"] = true;
    s["tts_voice"] = "ms-MY-OsmanNeural";
    s["tts_rate"] = "-3%";
    s["tts_pitch"] = "-10Hz";
    s["tts_volume"] = "+0%";
    s["tts_max_chars"] = 2200;
    s["sapi_rate"] = 0;
    s["full_access_mode"] = true;
    s["ai_windows_planner"] = true;
    return s;
}

Settings load_settings(const std::filesystem::path &project_root, const std::filesystem::path &data_root) {
    auto settings = default_settings();
    std::vector<std::filesystem::path> files{project_root / "config" / "settings.json"};
    const auto second = data_root / "config" / "settings.json";
    if (second.lexically_normal() != files.front().lexically_normal())
        files.push_back(second);
    for (const auto &file : files) {
        auto loaded = read_settings_file(file);
        if (!loaded)
            continue;
        for (const auto &[key, value] : loaded->items())
            settings[key] = value;
    }
    return settings;
}

} // namespace orva
