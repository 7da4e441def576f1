// The window with the real speech service: speaking never holds the window thread.
#include <cstdlib>

#include "orva/setup/speech_output.hpp"
#include "tests/support/loopback_voice.hpp"
#include "tests/support/sandbox.hpp"
#include "window_fixture.hpp"

namespace orva::test {
namespace {

using namespace std::chrono_literals;

class SpeakingWindowTest : public WindowTest {
  protected:
    void SetUp() override {
        write_file_sound_device(sandbox.home(), sandbox.root() / "sound.raw");
        // The reply streams in at speaking pace for a few seconds.
        server.set({.chunk_bytes = 600, .chunk_interval = 100ms});
        ::setenv("ORVA_VOICE_URL", server.url().c_str(), 1);
        AppParts parts;
        parts.make_speech = [](Assistant &, const Roots &roots) {
            return window_speech(start_speech(load_program({roots.project, roots.data})));
        };
        open_window(std::move(parts));
    }
    void TearDown() override {
        WindowTest::TearDown();
        ::unsetenv("ORVA_VOICE_URL");
    }

    // The server has been asked to speak `text`.
    bool requested(const std::string &text) const {
        for (const auto &c : server.connections())
            for (const auto &m : c.messages)
                if (m.find(text) != std::string::npos)
                    return true;
        return false;
    }

    Sandbox sandbox;
    LoopbackVoiceServer server{speech_mp3("Ini ialah jawapan yang panjang untuk diuji sambil bercakap.")};
};

TEST_F(SpeakingWindowTest, TheWindowStaysLiveWhileAReplyIsSpokenAndClosesPromptly) {
    core->set_reply("Ini ialah jawapan yang panjang untuk diuji sambil bercakap.");
    type_and_enter(QStringLiteral("cerita panjang"));
    ASSERT_TRUE(wait_until_ready());
    ASSERT_TRUE(QTest::qWaitFor([this] { return requested("jawapan yang panjang"); }, 5000));

    // The orb keeps turning while the voice streams.
    const double phase = app->orb_phase;
    QTest::qWait(300);
    EXPECT_NE(app->orb_phase, phase);

    // The next line is taken and answered; its reply replaces the one being spoken.
    core->set_reply("Jawapan kedua.");
    type_and_enter(QStringLiteral("soalan kedua"));
    ASSERT_TRUE(wait_until_ready());
    EXPECT_EQ(core->lines().size(), 2u);
    ASSERT_TRUE(QTest::qWaitFor([this] { return requested("Jawapan kedua"); }, 5000));

    // Closing while speaking: the window goes and the speech threads are joined within the bound.
    const auto start = std::chrono::steady_clock::now();
    app->root->close();
    ASSERT_TRUE(QTest::qWaitFor([this] { return app->root.isNull(); }, 2000));
    app.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

} // namespace
} // namespace orva::test
