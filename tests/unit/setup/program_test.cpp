// What both front ends take from the setup layer: the folders, the settings read once, the
// engine and the voice built from them.
#include "orva/setup/program.hpp"

#include <gtest/gtest.h>

#include <tuple>

#include "orva/core/engine.hpp"
#include "orva/setup/speech_settings.hpp"
#include "tests/support/scoped_env.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using orva::ProgramOptions;
using orva::test::ScopedEnv;
using orva::test::TempDir;
using orva::test::write_file;

// A folder left unsaid is the one the program would choose where it runs (the source tree in a
// build tree here; the installed folders under Wine, where that tree's path means nothing).
TEST(ProgramRoots, GivenFoldersAreTakenAsTheyAreAndAProjectRootAloneHoldsTheDataToo) {
    const auto chosen = orva::default_roots();
    struct Row {
        const char *why;
        ProgramOptions options;
        std::filesystem::path project, data;
    };
    const Row rows[] = {
        {"nothing given", {}, chosen.project, chosen.data},
        {"both given", {"/srv/p", "/srv/d"}, "/srv/p", "/srv/d"},
        {"project only", {"/srv/p", std::nullopt}, "/srv/p", "/srv/p"},
        {"data only", {std::nullopt, "/srv/d"}, chosen.project, "/srv/d"},
    };
    for (const auto &row : rows) {
        const auto roots = orva::program_roots(row.options);
        EXPECT_EQ(roots.project, row.project) << row.why;
        EXPECT_EQ(roots.data, row.data) << row.why;
    }
}

TEST(LoadProgram, ReadsTheSettingsOfItsRootsAndTheVoiceAddressOfTheEnvironment) {
    TempDir dir;
    write_file(dir / "p" / "config" / "settings.json", R"({"tts_rate": "+5%", "ollama_model": "a"})");
    write_file(dir / "d" / "config" / "settings.json", R"({"ollama_model": "b"})");
    ScopedEnv env{{"ORVA_VOICE_URL", "ws://127.0.0.1:8124"}};
    const auto program = orva::load_program({dir / "p", dir / "d"});
    EXPECT_EQ(program.roots.project, dir / "p");
    EXPECT_EQ(program.roots.data, dir / "d");
    EXPECT_EQ(program.settings.tts_rate, "+5%");
    EXPECT_EQ(program.settings.ollama_model, "b");
    EXPECT_EQ(program.voice_url, "ws://127.0.0.1:8124");

    env.set("ORVA_VOICE_URL", "");
    EXPECT_EQ(orva::load_program({dir / "p", dir / "d"}).voice_url, std::nullopt);
}

// The engine takes the settings the program read (a later change of the file is not seen) and
// the services' addresses from the environment.
TEST(StartEngine, TheEngineRunsOnTheSettingsReadAtStart) {
    TempDir dir;
    ScopedEnv env{{"ORVA_GEMINI_URL", "http://127.0.0.1:8123"}};
    write_file(dir / "config" / "settings.json", R"({"ollama_model": "a", "google_ai_model": "gemini-test"})");
    auto program = orva::load_program({dir.path(), std::nullopt});
    write_file(dir / "config" / "settings.json", R"({"ollama_model": "b"})");
    const auto engine = std::dynamic_pointer_cast<orva::ORVACore>(orva::start_engine(program));
    ASSERT_TRUE(engine);
    // A project root alone holds the data too.
    EXPECT_TRUE(std::filesystem::exists(dir / "database" / "orva.db"));
    EXPECT_EQ(engine->settings().ollama_model, "a");
    EXPECT_EQ(engine->ollama().model, "a");
    EXPECT_EQ(engine->google().model, "gemini-test");
    EXPECT_EQ(engine->google().endpoint(), "http://127.0.0.1:8123/v1beta/interactions");
}

TEST(SpeechSettings, EachVoiceSettingReachesItsOwnField) {
    orva::Settings settings;
    settings.speak_responses = false;
    settings.tts_voice = "voice";
    settings.tts_rate = "rate";
    settings.tts_pitch = "pitch";
    settings.tts_volume = "volume";
    settings.tts_max_chars = 7;
    settings.sapi_rate = 3;
    const auto speech = orva::speech_settings(settings);
    EXPECT_EQ(std::tie(speech.speak, speech.voice, speech.rate, speech.pitch, speech.volume, speech.max_chars,
                       speech.sapi_rate),
              std::make_tuple(false, "voice", "rate", "pitch", "volume", 7LL, 3LL));
}

} // namespace
