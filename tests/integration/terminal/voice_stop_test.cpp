// orva-cli --speak at a terminal: Ctrl-C at the prompt silences the reply being spoken, and
// orva-cli ended by a signal leaves no voice or player process behind. The voice programs are
// stand-ins that take a long time to "speak"; every process orva-cli starts carries a mark in
// its environment, which is how the test finds them.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iostream>
#include <thread>

#include "tests/support/loopback_voice.hpp"
#include "tests/support/pty_session.hpp"
#include "tests/support/sandbox.hpp"
#include "tests/support/stand_ins.hpp"

namespace {

namespace fs = std::filesystem;
namespace keys = orva::test::keys;
using namespace std::chrono_literals;
using orva::test::PtySession;
using SteadyClock = std::chrono::steady_clock;

// The processes whose environment holds `mark`, other than `except`.
std::vector<int> marked_processes(const std::string &mark, int except) {
    std::vector<int> found;
    for (const auto &entry : fs::directory_iterator("/proc")) {
        const auto name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos || std::stoi(name) == except)
            continue;
        std::ifstream in(entry.path() / "environ", std::ios::binary);
        const std::string environment((std::istreambuf_iterator<char>(in)), {});
        if (environment.find(mark) != std::string::npos)
            found.push_back(std::stoi(name));
    }
    return found;
}

// Polls until `done` holds or `limit` passes; how long it took.
template <class Done> std::chrono::milliseconds time_until(Done done, std::chrono::milliseconds limit) {
    const auto start = SteadyClock::now();
    while (!done() && SteadyClock::now() - start < limit)
        std::this_thread::sleep_for(5ms);
    return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start);
}

struct Route {
    const char *voice;
    bool neural_answers; // the neural voice answers (and plays through the player), else the offline voice
};

class TerminalVoice : public ::testing::TestWithParam<Route> {
  protected:
    void SetUp() override {
        fs::create_directories(box.root() / "project" / "scripts");
        for (const char *script : {"speak_espeak", "play_audio"})
            fs::copy_file(fs::path(ORVA_SOURCE_DIR) / "scripts" / script, box.root() / "project" / "scripts" / script);
        // Both voices "speak" for far longer than any test waits.
        for (const char *program : {"espeak-ng", "mpg123"})
            orva::test::add_script(box, program, "cat >/dev/null; /bin/sleep 60");
        // A sound device that does not open: the neural voice goes through a file and the player.
        std::ofstream(box.home() / ".asoundrc")
            << "pcm.!default { type hw card 63 }\nctl.!default { type hw card 63 }\n";
    }

    orva::test::CliRun run() const {
        auto environment = box.environment();
        environment["ORVA_TEST_VOICE_MARK"] = mark;
        // The neural voice's temporary file stays where the test can see it, even when a signal
        // ends orva-cli before it is removed.
        environment["TMPDIR"] = (box.root()).string();
        if (GetParam().neural_answers)
            environment["ORVA_VOICE_URL"] = server.url();
        return {box.root() / "project", box.root() / "data", environment, {"--speak"}};
    }

    // Sends a long reply and waits until its voice runs.
    void speak_long_reply(PtySession &cli) {
        ASSERT_TRUE(cli.type_line("bantuan"));
        ASSERT_TRUE(cli.wait_for("ARAHAN ORVA"));
        EXPECT_LT(time_until([&] { return !marked_processes(mark, cli.pid()).empty(); }, 10s), 10s)
            << "no voice started";
    }

    orva::test::Sandbox box;
    orva::test::LoopbackVoiceServer server{orva::test::speech_mp3("Arahan ORVA.")};
    const std::string mark = "orva-voice-mark-" + std::to_string(::getpid());
};

TEST_P(TerminalVoice, CtrlCAtThePromptSilencesTheReply) {
    PtySession cli(run(), box.home());
    speak_long_reply(cli);
    ASSERT_TRUE(cli.wait_for_prompt());
    cli.send(keys::CTRL_C);
    const auto silent = time_until([&] { return marked_processes(mark, cli.pid()).empty(); }, 2s);
    EXPECT_LT(silent, 500ms);
    std::cout << "figure: orva-cli, Ctrl-C at the prompt to no voice process (" << GetParam().voice
              << "): " << silent.count() << " ms\n";
    // The session goes on.
    ASSERT_TRUE(cli.type_line("terima kasih"));
    EXPECT_TRUE(cli.wait_for("Sama-sama"));
    ASSERT_TRUE(cli.wait_for_prompt());
    cli.send(keys::CTRL_D);
    EXPECT_TRUE(cli.wait_exit());
}

TEST_P(TerminalVoice, EndedBySignalItLeavesNoVoiceRunning) {
    for (const int signo : {SIGTERM, SIGHUP}) {
        PtySession cli(run(), box.home());
        speak_long_reply(cli);
        ASSERT_EQ(::kill(cli.pid(), signo), 0);
        const auto silent = time_until([&] { return marked_processes(mark, -1).empty(); }, 2s);
        EXPECT_LT(silent, 500ms) << signo;
        std::cout << "figure: orva-cli, " << ::strsignal(signo) << " to no voice process (" << GetParam().voice
                  << "): " << silent.count() << " ms\n";
        const auto status = cli.wait_exit();
        ASSERT_TRUE(status.has_value());
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == signo) << *status;
    }
}

TEST_P(TerminalVoice, CtrlDEndsTheVoiceWithTheSession) {
    PtySession cli(run(), box.home());
    speak_long_reply(cli);
    ASSERT_TRUE(cli.wait_for_prompt());
    cli.send(keys::CTRL_D);
    EXPECT_TRUE(cli.wait_exit(5s));
    EXPECT_LT(time_until([&] { return marked_processes(mark, -1).empty(); }, 2s), 500ms);
}

// "berhenti" or "stop" alone at the prompt silences the reply being spoken; the engine never
// sees the line.
TEST_P(TerminalVoice, AStopWordSilencesTheReplyAndIsNotSent) {
    PtySession cli(run(), box.home());
    for (const char *word : {"berhenti", " STOP "}) {
        SCOPED_TRACE(word);
        speak_long_reply(cli);
        ASSERT_TRUE(cli.type_line(word));
        EXPECT_LT(time_until([&] { return marked_processes(mark, cli.pid()).empty(); }, 2s), 500ms);
    }
    ASSERT_TRUE(cli.wait_for_prompt());
    cli.send(keys::CTRL_D);
    EXPECT_TRUE(cli.wait_exit());
    EXPECT_EQ(orva::test::stored_user_lines(box.root() / "data"), (std::vector<std::string>{"bantuan", "bantuan"}));
}

// "keluar" while the voice speaks says that it waits for it, and waits; Ctrl-C then ends the
// voice and the session, cleanly.
TEST_P(TerminalVoice, KeluarWaitsForTheVoiceUntilCtrlC) {
    PtySession cli(run(), box.home());
    speak_long_reply(cli);
    ASSERT_TRUE(cli.type_line("keluar"));
    ASSERT_TRUE(cli.wait_for("Menunggu suara selesai\u2026 Ctrl-C untuk henti.\r\n")) << cli.unread();
    EXPECT_FALSE(cli.wait_exit(300ms)) << "it did not wait for the voice";
    EXPECT_FALSE(marked_processes(mark, cli.pid()).empty());
    cli.send(keys::CTRL_C);
    const auto status = cli.wait_exit(5s);
    ASSERT_TRUE(status.has_value()) << cli.output();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
    EXPECT_LT(time_until([&] { return marked_processes(mark, -1).empty(); }, 2s), 500ms);
}

INSTANTIATE_TEST_SUITE_P(Voices, TerminalVoice, ::testing::Values(Route{"offline", false}, Route{"neural", true}),
                         [](const auto &info) { return std::string(info.param.voice); });

} // namespace
