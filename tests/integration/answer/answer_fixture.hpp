// The engine wired to a loopback stand-in for every outside service the answers use.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "orva/core/engine.hpp"
#include "tests/support/gemini_fake.hpp"
#include "tests/support/manual_clock.hpp"
#include "tests/support/ollama_fake.hpp"
#include "tests/support/rss_fake.hpp"
#include "tests/support/sandbox.hpp"
#include "tests/support/scoped_env.hpp"
#include "tests/support/stand_ins.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/translate_fake.hpp"
#include "tests/support/wikipedia_fake.hpp"

namespace orva::test {

// Recognisable, so that a leak anywhere is caught by a plain search.
inline const std::string API_KEY = "AIzaORVA-SECRET-KEY-answer-51d2";
// Nothing listens here: the local model server is down.
inline const std::string DEAD_ORIGIN = "http://127.0.0.1:9";

class AnswerFixture : public testing::Test {
  public: // the rows of a table of cases arrange and check through it
    Sandbox sandbox;
    ScopedEnv env{{"GEMINI_API_KEY", std::nullopt}, {"GOOGLE_API_KEY", std::nullopt}};
    GeminiFake gemini;
    OllamaFake ollama;
    WikipediaFake en{"en"};
    WikipediaFake ms{"ms"};
    RssFake web;
    TranslateFake translate;
    ManualClock clock;
    std::unique_ptr<ORVACore> core;

    void SetUp() override {
        only_stand_ins_on_path(sandbox);
        en.articles({});
        ms.articles({});
        web.items({});
        translations({});
    }

    // The engine, with `settings` written to the user's settings file.
    void start(nlohmann::json settings = nlohmann::json::object(), const std::string &ollama_url = "") {
        settings["ollama_url"] = ollama_url.empty() ? ollama.origin() : ollama_url;
        write_file(sandbox.root() / "data" / "config" / "settings.json", settings.dump());
        std::filesystem::create_directories(sandbox.root() / "project" / "config");
        ServiceAddresses addresses;
        addresses.knowledge = {en.origin(), ms.origin(), web.origin(), translate.origin()};
        addresses.gemini_endpoint = gemini.origin() + GeminiFake::PATH;
        core = std::make_unique<ORVACore>(sandbox.root() / "project", sandbox.root() / "data", addresses, clock);
    }

    void set_key() { env.set("GEMINI_API_KEY", API_KEY); }

    // The cloud model answers every request with a PowerShell plan.
    void plan(const std::string &description, const std::string &script) {
        gemini.reply_text(
            nlohmann::json{{"type", "powershell"}, {"description", description}, {"script", script}}.dump());
    }

    // The local model answers each chat by its num_predict; any other chat fails with 500.
    void chats_answer(std::map<int, std::string> by_tokens) {
        ollama.server().on("/api/chat", [by_tokens](const LoopbackHttpServer::Request &request) {
            const auto body = nlohmann::json::parse(request.body);
            const auto it = by_tokens.find(body["options"]["num_predict"].get<int>());
            if (it == by_tokens.end())
                return LoopbackHttpServer::Reply{500, R"({"error":"no"})", "application/json", {}};
            const nlohmann::json reply{
                {"model", "qwen2.5:3b"}, {"message", {{"role", "assistant"}, {"content", it->second}}}, {"done", true}};
            return LoopbackHttpServer::Reply{200, reply.dump(), "application/json", {}};
        });
    }

    // The translation endpoint knows exactly these texts; anything else fails.
    void translations(std::map<std::string, std::string> known) {
        translate.server().on("/translate_a/single", [known](const LoopbackHttpServer::Request &request) {
            const auto q = request.params.find("q");
            const auto it = q == request.params.end() ? known.end() : known.find(q->second);
            if (it == known.end())
                return LoopbackHttpServer::Reply{500, "[]", "application/json", {}};
            return LoopbackHttpServer::Reply{
                200, TranslateFake::translation({it->second}).dump(), "application/json", {}};
        });
    }

    // The chat bodies the local model received, in order.
    std::vector<nlohmann::json> chat_bodies() const {
        std::vector<nlohmann::json> bodies;
        for (const auto &request : ollama.requests())
            if (request.path == "/api/chat")
                bodies.push_back(nlohmann::json::parse(request.body));
        return bodies;
    }

    // "sl>tl:text" of every translation asked, in order.
    std::vector<std::string> translated() const {
        std::vector<std::string> asked;
        for (const auto &request : translate.requests())
            asked.push_back(request.params.find("sl")->second + ">" + request.params.find("tl")->second + ":" +
                            request.params.find("q")->second);
        return asked;
    }

    // The searches an encyclopedia edition received.
    static std::vector<std::string> searches(const WikipediaFake &edition) {
        std::vector<std::string> terms;
        for (const auto &request : edition.requests())
            if (auto it = request.params.find("srsearch"); it != request.params.end())
                terms.push_back(it->second);
        return terms;
    }

    std::vector<std::string> web_queries() const {
        std::vector<std::string> terms;
        for (const auto &request : web.requests())
            terms.push_back(request.params.find("q")->second);
        return terms;
    }
};

// role: content of each message of a chat body.
inline std::vector<std::string> messages_of(const nlohmann::json &body) {
    std::vector<std::string> out;
    for (const auto &m : body["messages"])
        out.push_back(m["role"].get<std::string>() + ": " + m["content"].get<std::string>());
    return out;
}

} // namespace orva::test
