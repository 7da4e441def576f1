#include <gtest/gtest.h>

#include <limits>

#include "orva/core/settings.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using orva::Settings;
using orva::test::TempDir;
using orva::test::write_file;

// The settings of a file holding `key` with the JSON `value`; without a value, an empty file.
Settings with(const char *key, const char *value) {
    auto values = nlohmann::ordered_json::object();
    if (value)
        values[key] = nlohmann::ordered_json::parse(value);
    return orva::parse_settings(values);
}

const char *shown(const char *value) {
    return value ? value : "(missing)";
}

TEST(Settings, DefaultsAreTheShippedOnes) {
    const Settings s;
    EXPECT_EQ(s.ollama_url, "http://127.0.0.1:11434");
    EXPECT_EQ(s.ollama_model, "qwen2.5:3b");
    EXPECT_EQ(s.google_ai_model, "gemini-3.6-flash");
    EXPECT_EQ(s.default_country, "Malaysia");
    EXPECT_TRUE(s.speak_responses);
    EXPECT_EQ(s.tts_voice, "ms-MY-OsmanNeural");
    EXPECT_EQ(s.tts_rate, "-3%");
    EXPECT_EQ(s.tts_pitch, "-10Hz");
    EXPECT_EQ(s.tts_volume, "+0%");
    EXPECT_EQ(s.tts_max_chars, 2200);
    EXPECT_EQ(s.sapi_rate, 0);
    EXPECT_TRUE(s.full_access_mode);
    EXPECT_TRUE(s.ai_windows_planner);
}

TEST(Settings, DataRootWinsOverProjectRootWhichWinsOverDefaults) {
    struct Case {
        const char *name;
        const char *project; // nullptr: no file
        const char *data;
        std::string tts_rate;
    };
    const Case cases[] = {
        {"none", nullptr, nullptr, "-3%"},
        {"project only", R"({"tts_rate": "+5%"})", nullptr, "+5%"},
        {"both", R"({"tts_rate": "+5%"})", R"({"tts_rate": "+9%"})", "+9%"},
        {"data unreadable", R"({"tts_rate": "+5%"})", "{not json", "+5%"},
        {"data is a list", R"({"tts_rate": "+5%"})", R"(["tts_rate"])", "+5%"},
        {"data is a number", R"({"tts_rate": "+5%"})", "42", "+5%"},
        {"project bad utf8", "{\"tts_rate\": \"\xff\"}", nullptr, "-3%"},
        {"with byte-order mark", "\xEF\xBB\xBF{\"tts_rate\": \"+1%\"}", nullptr, "+1%"},
        // The later file's value replaces the earlier one whole, even when it is unusable.
        {"data unusable", R"({"tts_rate": "+5%"})", R"({"tts_rate": 5})", "-3%"},
    };
    for (const auto &c : cases) {
        TempDir dir;
        if (c.project)
            write_file(dir / "p" / "config" / "settings.json", c.project);
        if (c.data)
            write_file(dir / "d" / "config" / "settings.json", c.data);
        const auto s = orva::load_settings(dir / "p", dir / "d");
        EXPECT_EQ(s.tts_rate, c.tts_rate) << c.name;
    }
}

TEST(Settings, UnknownKeysAndUnusableValuesHarmNothing) {
    TempDir dir;
    write_file(dir / "config" / "settings.json", R"({"extra": {"a": 1}, "ollama_model": {"x": 1}, "sapi_rate": 4})");
    const auto s = orva::load_settings(dir.path(), dir.path());
    // An unknown key is no harm to the ones beside it; an object is no model name.
    EXPECT_EQ(s.ollama_model, "qwen2.5:3b");
    EXPECT_EQ(s.sapi_rate, 4);
}

// Every switch follows the truth of its JSON value; a missing one keeps its default (on).
TEST(Settings, SwitchesFollowJsonTruth) {
    struct Row {
        const char *value; // nullptr: the key is missing
        bool on;
    };
    const Row rows[] = {
        {nullptr, true}, {"true", true}, {"false", false}, {"1", true},           {"-1", true},         {"0", false},
        {"0.0", false},  {"0.5", true},  {R"("")", false}, {R"("0")", true},      {R"("false")", true}, {"null", false},
        {"[]", false},   {"[0]", true},  {"{}", false},    {R"({"a": 0})", true},
    };
    const std::pair<const char *, bool Settings::*> switches[] = {
        {"speak_responses", &Settings::speak_responses},
        {"full_access_mode", &Settings::full_access_mode},
        {"ai_windows_planner", &Settings::ai_windows_planner}};
    for (const auto &[key, field] : switches) {
        for (const auto &row : rows) {
            EXPECT_EQ(with(key, row.value).*field, row.on) << key << " = " << shown(row.value);
        }
    }
}

// A text takes a string as it is and keeps its default for anything else. The default country
// alone may be null: then no country is assumed.
TEST(Settings, TextsTakeStringsAsTheyAre) {
    struct Row {
        const char *value;
        std::string tts_voice;
        std::optional<std::string> default_country;
    };
    const Row rows[] = {
        {nullptr, "ms-MY-OsmanNeural", "Malaysia"},
        {R"("  Brunei ")", "  Brunei ", "  Brunei "},
        {R"("")", "", ""},
        {"null", "ms-MY-OsmanNeural", std::nullopt},
        {"5", "ms-MY-OsmanNeural", "Malaysia"},
        {"true", "ms-MY-OsmanNeural", "Malaysia"},
        {R"(["Brunei"])", "ms-MY-OsmanNeural", "Malaysia"},
        {R"({"x": 1})", "ms-MY-OsmanNeural", "Malaysia"},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(with("tts_voice", row.value).tts_voice, row.tts_voice) << shown(row.value);
        EXPECT_EQ(with("default_country", row.value).default_country, row.default_country) << shown(row.value);
    }
}

// A number takes an integer, or the integer part of another number; the ends of the range stand
// in for what lies beyond them.
TEST(Settings, NumbersTakeTheirIntegerPart) {
    constexpr auto HIGHEST = std::numeric_limits<long long>::max();
    constexpr auto LOWEST = std::numeric_limits<long long>::min();
    struct Row {
        const char *value;
        std::optional<long long> number; // absent: the default
    };
    const Row rows[] = {
        {nullptr, std::nullopt},
        {"15", 15},
        {"-20", -20},
        {"2.9", 2},
        {"-2.9", -2},
        {R"("banyak")", {}},
        {R"("15")", {}},
        {"true", {}},
        {"null", {}},
        {"[15]", {}},
        {"1e300", HIGHEST},
        {"-1e300", LOWEST},
        {"18446744073709551615", HIGHEST},
    };
    const std::pair<const char *, long long Settings::*> numbers[] = {{"tts_max_chars", &Settings::tts_max_chars},
                                                                      {"sapi_rate", &Settings::sapi_rate}};
    for (const auto &[key, field] : numbers) {
        for (const auto &row : rows) {
            EXPECT_EQ(with(key, row.value).*field, row.number.value_or(Settings{}.*field))
                << key << " = " << shown(row.value);
        }
    }
}

} // namespace
