#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "orva/platform/process.hpp"
#include "tests/integration/speech/voice_environment.hpp"
#include "tests/support/loopback_voice.hpp"
#include "tests/support/ollama_fake.hpp"
#include "tests/support/temp_dir.hpp"

namespace orva {
namespace {

using namespace std::chrono_literals;

// orva-cli against the loopback voice: --speak speaks each reply, and without it nothing is
// contacted at all.
TEST(CliSpeak, SpeaksRepliesOnlyWhenAsked) {
    auto &world = test::VoiceWorld::get();
    test::LoopbackVoiceServer server(test::speech_mp3("Hai! Saya sedia membantu."));
    ::setenv("ORVA_VOICE_URL", server.url().c_str(), 1);
    test::TempDir data;
    const auto input = data / "input.txt";
    std::ofstream(input) << "hai\n";
    auto run = [&](bool speak) {
        std::vector<std::string> argv{"/bin/sh",     "-c",          "exec \"$0\" \"$@\" < \"" + input.string() + "\"",
                                      ORVA_CLI_PATH, "--data-root", data.path().string()};
        if (speak)
            argv.push_back("--speak");
        return platform::run(argv, 60s);
    };

    const auto silent = run(false);
    ASSERT_TRUE(silent.ok()) << silent.err;
    EXPECT_TRUE(server.connections().empty());
    EXPECT_TRUE(world.played().empty());

    const auto spoken = run(true);
    ASSERT_TRUE(spoken.ok()) << spoken.err;
    EXPECT_THAT(spoken.out, ::testing::HasSubstr("Hai! Saya sedia membantu."));
    EXPECT_FALSE(server.connections().empty());
    EXPECT_GT(world.played().size(), test::reference_pcm(server.mp3()).size() / 2);
    ::unsetenv("ORVA_VOICE_URL");
}

// A file where the voice cache belongs does not bring orva-cli down; the reply is still spoken.
TEST(CliSpeak, AVoiceCacheThatCannotBeMadeStillSpeaks) {
    test::VoiceWorld::get();
    test::TempDir data;
    std::filesystem::create_directories(data / "database");
    std::ofstream(data / "database" / "voice_cache") << "bukan folder";
    const auto input = data / "input.txt";
    std::ofstream(input) << "hai\n";
    const auto result = platform::run({"/bin/sh", "-c", "exec \"$0\" \"$@\" < \"" + input.string() + "\"",
                                       ORVA_CLI_PATH, "--data-root", data.path().string(), "--speak"},
                                      60s);
    ASSERT_TRUE(result.ok()) << "exit " << result.exit_code << ": " << result.err;
    EXPECT_THAT(result.out, ::testing::HasSubstr("Hai! Saya sedia membantu."));
}

// A reply that the model writes slowly is spoken from its first sentence, while the model is
// still writing the second: the voice is asked for that sentence alone, long before the answer
// ends.
TEST(CliSpeak, SpeaksTheFirstSentenceWhileTheAnswerIsStillWritten) {
    test::VoiceWorld::get();
    test::LoopbackVoiceServer server(test::speech_mp3("Hai! Saya sedia membantu."));
    ::setenv("ORVA_VOICE_URL", server.url().c_str(), 1);
    test::OllamaFake model;
    model.chat_reply("Ayat pertama. Ayat kedua. Ayat ketiga.");
    // The first piece makes the first sentence certain (the word after it is whole); the last
    // comes 4 s later.
    model.pace({.first = 100ms, .characters = 26, .every = 4s});
    test::TempDir data;
    std::filesystem::create_directories(data / "config");
    std::ofstream(data / "config" / "settings.json") << R"({"ollama_url": ")" << model.origin() << R"("})";
    const auto input = data / "input.txt";
    std::ofstream(input) << "ceritakan sesuatu yang lucu\n";
    const auto started = std::chrono::steady_clock::now();
    const auto result = platform::run({"/bin/sh", "-c", "exec \"$0\" \"$@\" < \"" + input.string() + "\"",
                                       ORVA_CLI_PATH, "--data-root", data.path().string(), "--speak"},
                                      60s);
    ::unsetenv("ORVA_VOICE_URL");
    ASSERT_TRUE(result.ok()) << result.err;
    EXPECT_THAT(result.out, ::testing::HasSubstr("Ayat pertama. Ayat kedua. Ayat ketiga."));

    std::optional<std::chrono::steady_clock::time_point> first_sentence;
    for (const auto &connection : server.connections()) {
        for (const auto &message : connection.messages) {
            EXPECT_EQ(message.find("Ayat pertama. Ayat kedua. Ayat ketiga."), std::string::npos) << "spoken at the end";
            if (message.find("Ayat pertama.") != std::string::npos && connection.requested)
                first_sentence = connection.requested;
        }
    }
    ASSERT_TRUE(first_sentence.has_value());
    EXPECT_LT(*first_sentence - started, 3s);
}

} // namespace
} // namespace orva
