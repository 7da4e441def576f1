#include <gtest/gtest.h>

#include "orva/core/settings.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using orva::test::TempDir;
using orva::test::write_file;

TEST(Settings, DefaultsComeInTheirOrder) {
    const auto s = orva::default_settings();
    std::vector<std::string> keys;
    for (const auto &[k, v] : s.items())
        keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"ollama_url", "ollama_model", "google_ai_model", "default_country",
                                              "speak_responses", "tts_voice", "tts_rate", "tts_pitch", "tts_volume",
                                              "tts_max_chars", "sapi_rate", "full_access_mode", "ai_windows_planner"}));
    EXPECT_EQ(s["ollama_url"], "http://127.0.0.1:11434");
    EXPECT_EQ(s["tts_max_chars"], 2200);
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
    };
    for (const auto &c : cases) {
        TempDir dir;
        if (c.project)
            write_file(dir / "p" / "config" / "settings.json", c.project);
        if (c.data)
            write_file(dir / "d" / "config" / "settings.json", c.data);
        const auto s = orva::load_settings(dir / "p", dir / "d");
        EXPECT_EQ(s["tts_rate"], c.tts_rate) << c.name;
        EXPECT_EQ(s.size(), 13u) << c.name;
    }
}

TEST(Settings, MergeIsShallowAndExtraKeysAreKept) {
    TempDir dir;
    write_file(dir / "config" / "settings.json", R"({"extra": {"a": 1}, "ollama_model": {"x": 1}})");
    const auto s = orva::load_settings(dir.path(), dir.path());
    EXPECT_EQ(s.size(), 14u);
    EXPECT_EQ(s["extra"]["a"], 1);
    EXPECT_EQ(s["ollama_model"], nlohmann::ordered_json({{"x", 1}}));
}

} // namespace
