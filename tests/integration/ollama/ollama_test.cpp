/*
 * Checks the unstreamed client against a loopback fake: the requests it sends, how replies are
 * trimmed and decoded, and what happens when the server fails or is not running. Tests script the
 * fake, call the client and then read back the requests that arrived. Chat reports failure by
 * raising, while available, warmup and ensure_available turn it into false. The start tests tie
 * program and server together through a mark file: a script creates it, and the fake lists the
 * model once it exists.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "orva/ollama/ollama_client.hpp"
#include "tests/integration/ollama/ollama_failures.hpp"
#include "tests/support/ollama_fake.hpp"
#include "tests/support/sandbox.hpp"
#include "tests/support/stand_ins.hpp"

namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;
using orva::OllamaClient;
using orva::test::FailureCase;
using orva::test::Fault;
using orva::test::OllamaFake;
namespace fs = std::filesystem;

// Keeps the order in which the fields were sent, as Json is ordered_json; the request test relies
// on that to check field order.
std::vector<std::string> keys_of(const Json &object) {
    std::vector<std::string> keys;
    for (const auto &[key, value] : object.items())
        keys.push_back(key);
    return keys;
}

std::size_t count_path(const std::vector<orva::test::LoopbackHttpServer::Request> &seen, const std::string &path) {
    return static_cast<std::size_t>(
        std::count_if(seen.begin(), seen.end(), [&](const auto &r) { return r.path == path; }));
}

// No server program anywhere: a sandboxed home and a PATH of stand-ins only.
class Ollama : public testing::Test {
  protected:
    orva::test::Sandbox sandbox;
    OllamaFake fake;
    // The client must drop the extra slashes: a test below compares base_url with the plain
    // origin.
    OllamaClient client{fake.origin() + "//", "qwen2.5:3b"};

    void SetUp() override { orva::test::only_stand_ins_on_path(sandbox); }

    // Gives the text of the RuntimeError that chat raises. Another exception type passes through,
    // and a chat that succeeds records a failure and gives an empty text.
    std::string error_of(const std::vector<orva::ChatMessage> &messages, orva::net::Seconds limit) {
        try {
            client.chat(messages, limit);
        } catch (const orva::RuntimeError &e) {
            return e.what();
        }
        ADD_FAILURE() << "no RuntimeError";
        return {};
    }
};

TEST_F(Ollama, ChatSendsTheModelMessagesAndFixedOptionsInOrder) {
    EXPECT_EQ(client.base_url, fake.origin());
    fake.chat_reply("  Melaka diasaskan oleh Parameswara.\n");
    const std::vector<orva::ChatMessage> messages{{"system", "Jawab ringkas."},
                                                  {"user", "Siapa pengasas Melaka \u2014 ‘ringkas’?"}};
    EXPECT_EQ(client.chat(messages, 5s), "Melaka diasaskan oleh Parameswara.");

    const auto seen = fake.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(orva::test::request_line(seen[0]), "POST /api/chat");
    EXPECT_EQ(seen[0].headers.at("content-type"), "application/json");
    // Checked on the raw body, because parsing would accept escaped characters as well: the UTF-8
    // characters themselves must be sent.
    EXPECT_NE(seen[0].body.find("Melaka \u2014 ‘ringkas’"), std::string::npos) << seen[0].body;
    const auto body = Json::parse(seen[0].body);
    EXPECT_EQ(keys_of(body), (std::vector<std::string>{"model", "messages", "stream", "keep_alive", "options"}));
    EXPECT_EQ(body["model"], "qwen2.5:3b");
    EXPECT_EQ(body["messages"], Json::parse(R"([{"role":"system","content":"Jawab ringkas."},)"
                                            R"({"role":"user","content":"Siapa pengasas Melaka \u2014 ‘ringkas’?"}])"));
    EXPECT_EQ(body["stream"], false);
    EXPECT_EQ(body["keep_alive"], "30m");
    EXPECT_EQ(keys_of(body["options"]), (std::vector<std::string>{"temperature", "top_p", "num_predict", "num_ctx"}));
    EXPECT_EQ(body["options"]["temperature"], 0.0);
    EXPECT_EQ(body["options"]["top_p"], 0.8);
    EXPECT_EQ(body["options"]["num_predict"], 256);
    EXPECT_EQ(body["options"]["num_ctx"], 4096);
}

TEST_F(Ollama, ReplyLengthIsClampedTo32Through512) {
    // The first number is asked for, the second must be sent: 10 is raised to 32 and 1000 lowered
    // to 512, while both bounds and 260 pass unchanged.
    for (const auto &[asked, sent] :
         std::vector<std::pair<int, int>>{{10, 32}, {32, 32}, {260, 260}, {512, 512}, {1000, 512}}) {
        client.chat({{"user", "x"}}, 5s, asked);
        EXPECT_EQ(Json::parse(fake.requests().back().body)["options"]["num_predict"], sent) << asked;
    }
}

TEST_F(Ollama, AvailableWhenTheServerListsAModelOfTheSameFamily) {
    struct Case {
        std::vector<std::string> listed;
        bool available;
    };
    // The family is the name before the colon, compared whole: "qwen2.5:7b" and a bare "qwen2.5"
    // match, but "qwen2:3b" does not, though "qwen2" begins our name.
    for (const auto &c : std::vector<Case>{{{"qwen2.5:3b"}, true},
                                           {{"llama3:8b", "qwen2.5:7b"}, true},
                                           {{"qwen2.5"}, true},
                                           {{"qwen2:3b", "llama3:8b"}, false},
                                           {{}, false}}) {
        fake.models(c.listed);
        EXPECT_EQ(client.available(2s), c.available) << testing::PrintToString(c.listed);
    }
    EXPECT_EQ(fake.requests().back().path, "/api/tags");
    EXPECT_EQ(fake.requests().back().method, "GET");

    // Another size of the family is enough to call it available; chat still names ours.
    fake.models({"qwen2.5:7b"});
    fake.server().serve("/api/chat", R"({"error":"model 'qwen2.5:3b' not found"})", 404, "application/json");
    // The message carries the HTTP status, not the error text from the body.
    EXPECT_EQ(error_of({{"user", "x"}}, 5s), "Ollama HTTP 404");
    EXPECT_EQ(Json::parse(fake.requests().back().body)["model"], "qwen2.5:3b");
}

TEST_F(Ollama, ChatWithoutAMessageIsEmpty) {
    // Neither an object without a message nor an array is an error; both give an empty reply.
    fake.server().serve("/api/chat", R"({"done":true})", 200, "application/json");
    EXPECT_EQ(client.chat({{"user", "x"}}, 5s), "");
    fake.server().serve("/api/chat", R"([1,2])", 200, "application/json");
    EXPECT_EQ(client.chat({{"user", "x"}}, 5s), "");
}

class OllamaFailure : public Ollama, public testing::WithParamInterface<FailureCase> {};

// Chat raises its message and the probes say "not available", each within its time limit.
TEST_P(OllamaFailure, ChatRaisesAndProbesSayNo) {
    const auto &c = GetParam();
    fake.misbehave(c.fault, c.status);
    using orva::test::MARGIN;
    using orva::test::time_of;
    constexpr auto limit = 700ms;
    std::string message;
    EXPECT_LT(time_of([&] { message = error_of({{"user", "x"}}, limit); }), limit + MARGIN);
    EXPECT_TRUE(orva::test::message_matches(message, c.message));
    EXPECT_LT(time_of([&] { EXPECT_FALSE(client.available(600ms)); }), 600ms + MARGIN);
    // No server program is installed: one probe of a second, then false.
    EXPECT_LT(time_of([&] { EXPECT_FALSE(client.warmup(5s)); }), 1s + MARGIN);
    // A failed probe must end the warm-up before any load request is sent.
    EXPECT_EQ(count_path(fake.requests(), "/api/generate"), 0u);
}

INSTANTIATE_TEST_SUITE_P(EveryFault, OllamaFailure, testing::ValuesIn(orva::test::ollama_failures()),
                         orva::test::FaultName());

TEST_F(Ollama, OddBytesAndHugeRepliesAreStillRead) {
    fake.misbehave(Fault::NonUtf8);
    EXPECT_EQ(client.chat({{"user", "x"}}, 5s), "caf\uFFFD \uFFFD\uFFFD ok");
    fake.misbehave(Fault::Huge);
    EXPECT_EQ(client.chat({{"user", "x"}}, 20s).size(), OllamaFake::HUGE_BYTES - 1);
}

TEST_F(Ollama, WarmupLoadsTheModelWithAnEmptyPrompt) {
    EXPECT_TRUE(client.warmup(5s));
    const auto seen = fake.requests();
    ASSERT_EQ(seen.back().path, "/api/generate");
    EXPECT_EQ(seen.back().headers.at("content-type"), "application/json");
    // Compared as text, which fixes the field order too. num_ctx is the 4096 that chat sends, so
    // the model is loaded with the context size chat will use.
    EXPECT_EQ(seen.back().body, R"({"model":"qwen2.5:3b","prompt":"","stream":false,"keep_alive":"30m",)"
                                R"("options":{"num_ctx":4096}})");

    // The model is still listed, so this false comes from the load request alone.
    fake.server().serve("/api/generate", "busy", 503, "text/plain");
    EXPECT_FALSE(client.warmup(5s));
}

// The server program is started when the probe fails: a stand-in that leaves a mark, which
// makes the fake list the model from then on.
class OllamaStart : public Ollama {
  protected:
    fs::path mark = sandbox.root() / "served";

    void SetUp() override {
        Ollama::SetUp();
        // Passed as a function, so the list can change between probes: empty until the mark
        // exists, then our model.
        fake.models([mark = mark] {
            return fs::exists(mark) ? std::vector<std::string>{"qwen2.5:3b"} : std::vector<std::string>{};
        });
    }

    void install(const fs::path &program, bool serves) {
        fs::create_directories(program.parent_path());
        std::ofstream out(program);
        out << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << (sandbox.root() / "arguments").string() << "'\n";
        if (serves)
            out << "/usr/bin/touch '" << mark.string() << "'\n";
        // Closed before it is run: the text must be fully written, and Linux refuses to execute a
        // file still open for writing.
        out.close();
        fs::permissions(program, fs::perms::owner_all);
    }

    // Gives an empty text when no script has run, as the file is then missing.
    std::string arguments() const {
        std::ifstream in(sandbox.root() / "arguments");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(OllamaStart, NothingInstalledMeansOneProbeAndNoWait) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(client.ensure_available(8s));
    // Far below the 8 s allowed: with nothing to start there is nothing to wait for.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2500ms);
    EXPECT_EQ(count_path(fake.requests(), "/api/tags"), 1u);
}

TEST_F(OllamaStart, ProgramOnThePathIsStartedWithServeAndWaitedFor) {
    install(sandbox.bin() / "ollama", true);
    EXPECT_TRUE(client.ensure_available(5s));
    // The script appends, so a second start would give "serve" twice; equality also proves a
    // single start.
    EXPECT_EQ(arguments(), "serve\n");
}

TEST_F(OllamaStart, UserInstallIsFoundWhenThePathHasNone) {
    install(sandbox.home() / ".local" / "bin" / "ollama", true);
    EXPECT_TRUE(client.ensure_available(5s));
    EXPECT_EQ(arguments(), "serve\n");
}

TEST_F(OllamaStart, ServerThatNeverListsTheModelIsGivenUpAfterTheWait) {
    // This script runs but leaves no mark, so the fake goes on listing no model.
    install(sandbox.bin() / "ollama", false);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(client.ensure_available(1500ms));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 1500ms);
    // The wait of 1.5 s, a probe of up to 1 s and 1.5 s of leeway: under 4 s in all.
    EXPECT_LT(took, 1500ms + 1s + 1500ms);
    EXPECT_EQ(arguments(), "serve\n");
}

} // namespace
