// orva-cli while the local model writes its answer slowly: at a terminal the pieces show as they
// come and Ctrl-C stops the line; with --json --events each piece is an object of its own. The
// model server is a loopback one that streams its chat as Ollama does, a piece at a time.
#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "orva/core/engine.hpp"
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
// Not a factual question: nothing is looked up, and with the translator down the model is
// asked in Malay and its words are the reply.
const std::string QUESTION = "ceritakan sesuatu yang lucu";

// A local model server whose chat answer is `pieces`, one every `interval`: NDJSON lines when
// the chat asks for a stream, one object at the end otherwise.
class PacedModel {
  public:
    PacedModel(std::vector<std::string> pieces, std::chrono::milliseconds interval)
        : pieces_(std::move(pieces)), interval_(interval) {
        server_.Get("/api/tags", [](const httplib::Request &, httplib::Response &res) {
            res.set_content(R"({"models":[{"name":"qwen2.5:3b","model":"qwen2.5:3b"}]})", "application/json");
        });
        server_.Post("/api/generate", [](const httplib::Request &, httplib::Response &res) {
            res.set_content(R"({"model":"qwen2.5:3b","response":"","done":true})", "application/json");
        });
        server_.Post("/api/chat", [this](const httplib::Request &req, httplib::Response &res) { chat(req, res); });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(1ms);
    }

    ~PacedModel() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        stopped_.notify_all();
        server_.stop();
        thread_.join();
    }

    PacedModel(const PacedModel &) = delete;
    PacedModel &operator=(const PacedModel &) = delete;

    std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::chrono::milliseconds duration() const { return interval_ * static_cast<int>(pieces_.size()); }

  private:
    static std::string line(const std::string &content, bool done) {
        return Json{{"model", "qwen2.5:3b"}, {"message", {{"role", "assistant"}, {"content", content}}}, {"done", done}}
                   .dump() +
               "\n";
    }

    // Waits one interval; false once the server is stopping.
    bool pause() {
        std::unique_lock lock(mutex_);
        return !stopped_.wait_for(lock, interval_, [&] { return stopping_; });
    }

    void chat(const httplib::Request &req, httplib::Response &res) {
        const auto body = Json::parse(req.body, nullptr, false);
        const bool streamed = !body.is_object() || body.value("stream", true);
        if (!streamed) {
            std::string whole;
            for (const auto &piece : pieces_) {
                if (!pause())
                    break;
                whole += piece;
            }
            res.set_content(line(whole, true), "application/json");
            return;
        }
        auto sent = std::make_shared<std::size_t>(0);
        res.set_chunked_content_provider("application/x-ndjson", [this, sent](size_t, httplib::DataSink &sink) {
            if (!pause()) {
                sink.done();
                return true;
            }
            if (*sent == pieces_.size()) {
                const auto last = line("", true);
                sink.write(last.data(), last.size());
                sink.done();
                return true;
            }
            const auto next = line(pieces_[(*sent)++], false);
            return sink.write(next.data(), next.size());
        });
    }

    std::vector<std::string> pieces_;
    std::chrono::milliseconds interval_;
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
};

// "Ayat 1. ", "Ayat 2. ", ...
std::vector<std::string> sentences(int count) {
    std::vector<std::string> pieces;
    for (int i = 1; i <= count; ++i)
        pieces.push_back("Ayat " + std::to_string(i) + ". ");
    return pieces;
}

class StreamedAnswer : public ::testing::Test {
  protected:
    orva::test::CliRun run(const PacedModel &model) {
        fs::create_directories(box.root() / "project" / "config");
        fs::create_directories(data() / "config");
        std::ofstream(data() / "config" / "settings.json") << Json{{"ollama_url", model.origin()}}.dump();
        return {box.root() / "project", data(), box.environment()};
    }
    fs::path data() const { return box.root() / "data"; }

    orva::test::Sandbox box;
};

TEST_F(StreamedAnswer, AtATerminalThePiecesShowAsTheyArrive) {
    const auto pieces = sentences(8);
    PacedModel model(pieces, 300ms);
    PtySession cli(run(model), box.home());
    ASSERT_TRUE(cli.type_line(QUESTION));
    // A waiting sign holds the line until the first piece.
    ASSERT_TRUE(cli.wait_for("\u2026")) << cli.unread();
    ASSERT_TRUE(cli.wait_for("Ayat 1.")) << cli.unread();
    const auto first = SteadyClock::now();
    EXPECT_EQ(cli.output().find("Ayat 8."), std::string::npos) << "the first piece came with the last";
    ASSERT_TRUE(cli.wait_for("Ayat 8.")) << cli.unread();
    EXPECT_GT(SteadyClock::now() - first, model.duration() / 2);
    ASSERT_TRUE(cli.wait_for_prompt()) << cli.unread();
    // The final reply is the pieces trimmed: nothing of it is written twice.
    const auto &all = cli.output();
    EXPECT_EQ(all.find("Ayat 1."), all.rfind("Ayat 1.")) << all;
    EXPECT_NE(all.find("Ayat 7. Ayat 8. \r\n> "), std::string::npos) << all;
    cli.send("keluar");
    cli.send(keys::ENTER);
    EXPECT_TRUE(cli.wait_exit());
}

TEST_F(StreamedAnswer, CtrlCStopsTheLineAndThePromptComesBack) {
    const auto pieces = sentences(40);
    PacedModel model(pieces, 150ms);
    PtySession cli(run(model), box.home());
    ASSERT_TRUE(cli.type_line(QUESTION));
    ASSERT_TRUE(cli.wait_for("Ayat 8.")) << cli.unread();
    const auto pressed = SteadyClock::now();
    cli.send(keys::CTRL_C);
    ASSERT_TRUE(cli.wait_for(" (dihentikan)\r\n")) << cli.unread();
    ASSERT_TRUE(cli.wait_for_prompt()) << cli.unread();
    // Back long before the model would have written the rest.
    EXPECT_LT(SteadyClock::now() - pressed, model.duration() / 2);
    EXPECT_EQ(cli.output().find("Ayat 40."), std::string::npos) << cli.output();
    // The session goes on.
    cli.send("hello");
    cli.send(keys::ENTER);
    ASSERT_TRUE(cli.wait_for(HELLO_REPLY)) << cli.unread();
    ASSERT_TRUE(cli.type_line("keluar"));
    EXPECT_TRUE(cli.wait_exit());
}

TEST_F(StreamedAnswer, JsonEventsCarryEachPieceBeforeTheReply) {
    const auto pieces = sentences(4);
    PacedModel model(pieces, 50ms);
    std::vector<Json> objects;
    for (const auto &line : orva::test::run_cli_output(run(model), {QUESTION}, {"--events"}))
        objects.push_back(Json::parse(line)); // one object a line, each whole
    ASSERT_FALSE(objects.empty());
    std::string pieced;
    std::size_t finished = objects.size();
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const auto &object = objects[i];
        if (object.value("event", "") == "partial") {
            EXPECT_LT(i, finished) << "a piece after the line finished";
            EXPECT_EQ(object.size(), 2u) << object;
            pieced += object["text"].get<std::string>();
        } else if (object.value("event", "") == "finished") {
            finished = i;
        }
    }
    std::string whole;
    for (const auto &piece : pieces)
        whole += piece;
    EXPECT_EQ(pieced, whole);
    EXPECT_EQ(objects.back()["reply"], "Ayat 1. Ayat 2. Ayat 3. Ayat 4.");

    // Without --events, the reply alone.
    const auto plain = orva::test::run_cli_output(run(model), {QUESTION});
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(Json::parse(plain[0])["reply"], "Ayat 1. Ayat 2. Ayat 3. Ayat 4.");
}

} // namespace
