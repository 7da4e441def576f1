/*
 * Builds the settings from up to two JSON files laid over the defaults in the struct.
 * `load_settings` merges the files' top-level keys into one object, and `parse_settings` then
 * walks a table that ties each key to a member, whose type selects the `read_value` overload that
 * converts the value. No error is reported: an unusable file is passed over, and an unusable value
 * leaves its field as it was.
 */
#include "orva/core/settings.hpp"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>
#include <utility>
#include <variant>
#include <vector>

#include "orva/text/utf8.hpp"

namespace orva {
namespace {

using Json = nlohmann::ordered_json;

std::optional<Json> read_settings_file(const std::filesystem::path &file) {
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
    // The last argument turns exceptions off, so malformed JSON comes back as a discarded value
    // and is caught by the next test.
    auto parsed = Json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return std::nullopt;
    return parsed;
}

// Text counts by being non-empty, not by what it says: the string "false" turns a switch on.
void read_value(const Json &value, bool &field) {
    if (value.is_boolean())
        field = value.get<bool>();
    else if (value.is_number())
        field = value.get<double>() != 0.0;
    else if (value.is_string())
        field = !value.get_ref<const std::string &>().empty();
    else
        field = !value.is_null() && !value.empty();
}

void read_value(const Json &value, std::string &field) {
    if (value.is_string())
        field = value.get<std::string>();
}

// Null is how a file clears the field; a missing key never gets here and leaves the default
// country in place.
void read_value(const Json &value, std::optional<std::string> &field) {
    if (value.is_string())
        field = value.get<std::string>();
    else if (value.is_null())
        field.reset();
}

void read_value(const Json &value, long long &field) {
    constexpr auto LOWEST = std::numeric_limits<long long>::min();
    constexpr auto HIGHEST = std::numeric_limits<long long>::max();
    // Tested before the general integer case, which is also true for unsigned numbers. Values
    // above the signed range are held at its top: 9223372036854775808 becomes 9223372036854775807.
    if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        field = n > static_cast<std::uint64_t>(HIGHEST) ? HIGHEST : static_cast<long long>(n);
    } else if (value.is_number_integer()) {
        field = value.get<long long>();
    } else if (value.is_number_float()) {
        // Beyond the range of an integer the nearest end stands in; 2^63 is exact as a double.
        const double n = value.get<double>();
        // NaN fails both range comparisons below and would reach the cast, which is undefined for
        // it.
        if (std::isnan(n))
            return;
        // The cast drops the fraction toward zero, so 2200.9 gives 2200 and -1.5 gives -1. -2^63
        // itself fits, hence the strict comparison at the low end.
        field = n >= 0x1p63 ? HIGHEST : n < -0x1p63 ? LOWEST : static_cast<long long>(n);
    }
}

using Field = std::variant<bool Settings::*, std::string Settings::*, std::optional<std::string> Settings::*,
                           long long Settings::*>;

// Every key the program reads, in the order the shipped file lists them.
const std::pair<const char *, Field> FIELDS[] = {
    {"ollama_url", &Settings::ollama_url},
    {"ollama_model", &Settings::ollama_model},
    {"google_ai_model", &Settings::google_ai_model},
    {"default_country", &Settings::default_country},
    {"speak_responses", &Settings::speak_responses},
    {"tts_voice", &Settings::tts_voice},
    {"tts_rate", &Settings::tts_rate},
    {"tts_pitch", &Settings::tts_pitch},
    {"tts_volume", &Settings::tts_volume},
    {"tts_max_chars", &Settings::tts_max_chars},
    {"sapi_rate", &Settings::sapi_rate},
    {"full_access_mode", &Settings::full_access_mode},
    {"ai_windows_planner", &Settings::ai_windows_planner},
};

} // namespace

Settings parse_settings(const Json &values) {
    Settings settings;
    if (!values.is_object())
        return settings;
    for (const auto &[key, field] : FIELDS) {
        const auto it = values.find(key);
        if (it != values.end())
            std::visit([&](auto member) { read_value(*it, settings.*member); }, field);
    }
    return settings;
}

Settings load_settings(const std::filesystem::path &project_root, const std::filesystem::path &data_root) {
    auto merged = Json::object();
    std::vector<std::filesystem::path> files{project_root / "config" / "settings.json"};
    const auto second = data_root / "config" / "settings.json";
    // Compared by spelling alone, without touching the disk, so that one file is not read twice
    // when both roots are the same.
    if (second.lexically_normal() != files.front().lexically_normal())
        files.push_back(second);
    for (const auto &file : files) {
        auto loaded = read_settings_file(file);
        if (!loaded)
            continue;
        // A later null also replaces the earlier value. For a text such as "tts_voice" the result
        // is then the built-in default, not what the first file said.
        for (const auto &[key, value] : loaded->items())
            merged[key] = value;
    }
    return parse_settings(merged);
}

} // namespace orva
