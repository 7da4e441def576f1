#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "orva/platform/environment.hpp"
#include "orva/speech/speech_service.hpp"
#include "orva/speech/windows_sapi_backend.hpp"
#include "tests/integration/speech/voice_environment.hpp"
#include "tests/support/loopback_voice.hpp"
#include "tests/support/scoped_env.hpp"
#include "tests/support/temp_dir.hpp"

namespace orva {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

struct OfflineVoice : ::testing::Test {
    test::VoiceWorld &world = test::VoiceWorld::get();
    std::filesystem::path calls = world.sandbox().root() / "espeak-calls";

    // An espeak-ng stand-in on PATH running `body` after recording its arguments and input.
    void stand_in(const std::string &body) {
        test::write_file(world.sandbox().bin() / "espeak-ng", "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + calls.string() +
                                                                  "'\ncat >> '" + calls.string() + "'\n" + body + "\n");
        std::filesystem::permissions(world.sandbox().bin() / "espeak-ng", std::filesystem::perms::owner_all);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove(world.sandbox().bin() / "espeak-ng", ec);
    }

    static std::string speak(WindowsSAPIBackend &voice, const std::string &text, CancelEventPtr cancel = nullptr) {
        try {
            voice.speak(text, cancel ? cancel : std::make_shared<CancelEvent>());
            return "";
        } catch (const std::exception &e) {
            return e.what();
        }
    }
};

TEST_F(OfflineVoice, TheScriptSpeaksTheWholeTextAtTheMappedRate) {
    stand_in("exit 0");
    const std::pair<long long, const char *> rates[] = {{0, "175"}, {-3, "148"}, {15, "265"}, {-20, "85"}};
    for (const auto &[rate, wpm] : rates) {
        std::filesystem::remove(calls);
        WindowsSAPIBackend voice(world.project(), rate);
        ASSERT_TRUE(voice.available());
        EXPECT_EQ(speak(voice, "Selamat pagi -v en, apa khabar?"), "");
        EXPECT_EQ(test::read_file(calls),
                  std::string("-v ms -s ") + wpm + " --stdin\nSelamat pagi -v en, apa khabar?\n")
            << rate;
    }
}

TEST_F(OfflineVoice, OutcomesOfTheScript) {
    struct Case {
        const char *body;
        std::string message;
    };
    const Case cases[] = {
        {"echo 'amaran kecil' >&2; exit 0", ""},
        {"exit 1", "Windows speech failed"},
        {"echo '  suara rosak  ' >&2; exit 3", "suara rosak"},
    };
    for (const auto &c : cases) {
        stand_in(c.body);
        WindowsSAPIBackend voice(world.project());
        EXPECT_EQ(speak(voice, "Hai"), c.message) << c.body;
    }
}

TEST_F(OfflineVoice, AVoiceThatNeverEndsIsCancelledOrTimedOut) {
    stand_in("sleep 60");
    WindowsSAPIBackend voice(world.project(), 0, 600ms);
    auto start = SteadyClock::now();
    EXPECT_EQ(speak(voice, "Hai"), "Windows speech melebihi had masa.");
    EXPECT_LT(SteadyClock::now() - start, 2s);

    auto cancel = std::make_shared<CancelEvent>();
    std::thread canceller([&] {
        std::this_thread::sleep_for(200ms);
        cancel->set();
    });
    start = SteadyClock::now();
    EXPECT_EQ(speak(voice, "Hai", cancel), "");
    EXPECT_LT(SteadyClock::now() - start, 400ms);
    canceller.join();
}

TEST_F(OfflineVoice, UnavailableWithoutEspeakOrTheScript) {
    const auto saved = platform::get_env("PATH");
    ::setenv("PATH", world.sandbox().bin().c_str(), 1);
    WindowsSAPIBackend voice(world.project());
    EXPECT_FALSE(voice.available());
    ::setenv("PATH", saved->c_str(), 1);
    EXPECT_TRUE(voice.available());
    test::TempDir empty_project;
    EXPECT_FALSE(WindowsSAPIBackend(empty_project.path()).available());
}

// The service end to end: the neural voice's server ends without audio, so real espeak-ng
// speaks the reply (through its own audio library, which leaves the sandbox's file device empty).
TEST_F(OfflineVoice, TheServiceFallsBackToTheOfflineVoice) {
    test::LoopbackVoiceServer server(test::speech_mp3("Hai"));
    server.set({.behaviour = test::LoopbackVoiceServer::Behaviour::NoAudio});
    test::TempDir data;
    EdgeVoiceOptions options;
    options.client.url = server.url();
    SpeechService speech(world.project(), SpeechSettings{}, data.path(), nullptr, nullptr, options);
    // The prefetch asked the server for the five fixed replies; none could be cached.
    speech.say("Terima kasih kerana menunggu.");
    ASSERT_TRUE(speech.wait_idle(30s));
    EXPECT_EQ(speech.last_backend(), "windows-sapi") << speech.last_error();
    EXPECT_EQ(speech.last_error(), "");
    EXPECT_TRUE(speech.prefetch_started());
}

// A file where the voice cache belongs: the service still starts, and the offline voice speaks.
TEST_F(OfflineVoice, AVoiceCacheThatCannotBeMadeLeavesTheVoicesWorking) {
    test::LoopbackVoiceServer server(test::speech_mp3("Hai"));
    server.set({.behaviour = test::LoopbackVoiceServer::Behaviour::NoAudio});
    test::TempDir data;
    std::filesystem::create_directories(data / "database");
    std::ofstream(data / "database" / "voice_cache") << "bukan folder";
    EdgeVoiceOptions options;
    options.client.url = server.url();
    SpeechService speech(world.project(), SpeechSettings{}, data.path(), nullptr, nullptr, options);
    speech.say("Terima kasih kerana menunggu.");
    ASSERT_TRUE(speech.wait_idle(30s));
    EXPECT_EQ(speech.last_backend(), "windows-sapi") << speech.last_error();
    EXPECT_EQ(speech.last_error(), "");
    EXPECT_TRUE(std::filesystem::is_regular_file(data / "database" / "voice_cache"));
}

// Without a device the neural voice fetches the whole reply first; a service that drips a frame
// every 20 s is given up at the route's bound and the offline voice speaks instead.
TEST_F(OfflineVoice, ADrippingServiceOnTheFileRouteGivesWayToTheOfflineVoice) {
    // A temporary folder of its own: other tests look for voice files left in the shared one.
    test::TempDir temporary;
    test::ScopedEnv env{{"TMPDIR", temporary.path().string()}};
    test::LoopbackVoiceServer server(test::speech_mp3("Hai"));
    server.set({.chunk_bytes = 400, .chunk_interval = 20s});
    test::TempDir data;
    EdgeVoiceOptions options;
    options.client.url = server.url();
    options.client.read_timeout = 30s;
    options.playback_timeout = 1500ms;
    options.open_device = [](const AudioDeviceSettings &) -> std::unique_ptr<AudioDevice> {
        throw AudioError("Tiada peranti audio");
    };
    SpeechService speech(world.project(), SpeechSettings{}, data.path(), nullptr, nullptr, options);
    const auto start = std::chrono::steady_clock::now();
    speech.say("Terima kasih kerana menunggu.");
    ASSERT_TRUE(speech.wait_idle(30s));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_EQ(speech.last_backend(), "windows-sapi") << speech.last_error();
}

} // namespace
} // namespace orva
