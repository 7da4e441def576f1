// orva-cli while a model writes its answer slowly (the loopback model servers at a pace): at a
// terminal the pieces show as they come, the final reply adds only what they lacked, and Ctrl-C
// stops the line; with --json --events each piece is an object of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/cli/reply_screen.hpp"
#include "orva/core/engine.hpp"
#include "tests/support/gemini_fake.hpp"
#include "tests/support/ollama_fake.hpp"
#include "tests/support/pty_session.hpp"
#include "tests/support/sandbox.hpp"

namespace {

namespace fs = std::filesystem;
namespace keys = orva::test::keys;
using namespace std::chrono_literals;
using orva::test::PtySession;
using Json = nlohmann::json;
using SteadyClock = std::chrono::steady_clock;

const std::string HELLO_REPLY = *orva::ORVACore::_greeting_reply("hello");
// Not a factual question: nothing is looked up, and with the translator down the local model is
// asked in Malay and its words are the reply.
const std::string QUESTION = "ceritakan sesuatu yang lucu";

// "Ayat 1. Ayat 2. ... Ayat N.": pieces of 8 characters are its sentences.
std::string sentences(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += (i > 1 ? " Ayat " : "Ayat ") + std::to_string(i) + ".";
    return text;
}

// What the terminal shows of a reply written with its pieces: the waiting sign, erased, then the
// reply, its line ends as the terminal sends them, and the next prompt.
std::string on_screen(const std::string &reply) {
    std::string shown =
        std::string(orva::cli::ReplyScreen::WAITING) + std::string(orva::cli::ReplyScreen::ERASE_WAITING);
    for (char c : reply)
        shown += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return shown + "\r\n> ";
}

class StreamedAnswer : public ::testing::Test {
  protected:
    // The local model at `ollama`, the cloud at `gemini` when `cloud` (with a key).
    orva::test::CliRun run(bool cloud = false) {
        fs::create_directories(box.root() / "project" / "config");
        fs::create_directories(data() / "config");
        std::ofstream(data() / "config" / "settings.json") << Json{{"ollama_url", ollama.origin()}}.dump();
        auto environment = box.environment();
        if (cloud) {
            environment["ORVA_GEMINI_URL"] = gemini.origin();
            environment["GEMINI_API_KEY"] = "AIzaORVA-stream-test-key";
        }
        return {box.root() / "project", data(), environment};
    }
    fs::path data() const { return box.root() / "data"; }

    orva::test::Sandbox box;
    orva::test::OllamaFake ollama;
    orva::test::GeminiFake gemini;
};

TEST_F(StreamedAnswer, AtATerminalThePiecesShowAsTheyArrive) {
    const auto answer = sentences(8);
    ollama.chat_reply(answer);
    ollama.pace({.first = 100ms, .characters = 8, .every = 300ms});
    PtySession cli(run(), box.home());
    ASSERT_TRUE(cli.type_line(QUESTION));
    ASSERT_TRUE(cli.wait_for("Ayat 1.")) << cli.unread();
    const auto first = SteadyClock::now();
    EXPECT_EQ(cli.output().find("Ayat 8."), std::string::npos) << "the first piece came with the last";
    ASSERT_TRUE(cli.wait_for("Ayat 8.")) << cli.unread();
    EXPECT_GT(SteadyClock::now() - first, 1s);
    ASSERT_TRUE(cli.wait_for_prompt()) << cli.unread();
    // The final reply is the pieces: nothing of it is written twice.
    EXPECT_NE(cli.output().find(on_screen(answer)), std::string::npos) << cli.output();
    cli.send("keluar");
    cli.send(keys::ENTER);
    EXPECT_TRUE(cli.wait_exit());
}

// A cloud answer's final reply is its pieces trimmed and its sources: the screen ends up showing
// exactly that reply, the sources written once the pieces are done.
TEST_F(StreamedAnswer, AtATerminalACloudAnswerEndsWithItsSources) {
    gemini.reply({{"Kuala Lumpur ialah ibu negara Malaysia.\n\nIa terletak di Lembah Klang.",
                   {{"https://a.example/", "Laman A"}}}});
    gemini.pace({.first = 100ms, .characters = 12, .every = 40ms});
    const auto replies = orva::test::run_cli_output(run(true), {"apakah ibu negara Malaysia?"});
    ASSERT_EQ(replies.size(), 1u);
    const std::string reply = Json::parse(replies[0])["reply"];
    ASSERT_NE(reply.find("https://a.example/"), std::string::npos) << reply;

    PtySession cli(run(true), box.home());
    ASSERT_TRUE(cli.type_line("apakah ibu negara Malaysia?"));
    ASSERT_TRUE(cli.wait_for("https://a.example/")) << cli.unread();
    ASSERT_TRUE(cli.wait_for_prompt()) << cli.unread();
    EXPECT_NE(cli.output().find(on_screen(reply)), std::string::npos) << cli.output();
    cli.send(keys::CTRL_D);
    EXPECT_TRUE(cli.wait_exit());
}

TEST_F(StreamedAnswer, CtrlCStopsTheLineAndThePromptComesBack) {
    ollama.chat_reply(sentences(40));
    ollama.pace({.first = 100ms, .characters = 8, .every = 150ms});
    PtySession cli(run(), box.home());
    ASSERT_TRUE(cli.type_line(QUESTION));
    ASSERT_TRUE(cli.wait_for("Ayat 8.")) << cli.unread();
    const auto pressed = SteadyClock::now();
    cli.send(keys::CTRL_C);
    ASSERT_TRUE(cli.wait_for(" (dihentikan)\r\n")) << cli.unread();
    ASSERT_TRUE(cli.wait_for_prompt()) << cli.unread();
    // Back long before the model would have written the rest.
    EXPECT_LT(SteadyClock::now() - pressed, 3s);
    EXPECT_EQ(cli.output().find("Ayat 40."), std::string::npos) << cli.output();
    // The session goes on.
    cli.send("hello");
    cli.send(keys::ENTER);
    ASSERT_TRUE(cli.wait_for(HELLO_REPLY)) << cli.unread();
    ASSERT_TRUE(cli.type_line("keluar"));
    EXPECT_TRUE(cli.wait_exit());
}

TEST_F(StreamedAnswer, JsonEventsCarryEachPieceBeforeTheReply) {
    const auto answer = sentences(4);
    ollama.chat_reply(answer);
    ollama.pace({.first = 50ms, .characters = 8, .every = 30ms});
    std::vector<Json> objects;
    for (const auto &line : orva::test::run_cli_output(run(), {QUESTION}, {"--events"}))
        objects.push_back(Json::parse(line)); // one object a line, each whole
    ASSERT_FALSE(objects.empty());
    std::string pieced;
    std::size_t pieces = 0;
    std::size_t finished = objects.size();
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const auto &object = objects[i];
        if (object.value("event", "") == "partial") {
            EXPECT_LT(i, finished) << "a piece after the line finished";
            EXPECT_EQ(object.size(), 2u) << object;
            pieced += object["text"].get<std::string>();
            ++pieces;
        } else if (object.value("event", "") == "finished") {
            finished = i;
        }
    }
    EXPECT_GT(pieces, 1u);
    EXPECT_EQ(pieced, answer);
    EXPECT_EQ(objects.back()["reply"], answer);

    // Without --events, the reply alone.
    const auto plain = orva::test::run_cli_output(run(), {QUESTION});
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(Json::parse(plain[0])["reply"], answer);
}

} // namespace
