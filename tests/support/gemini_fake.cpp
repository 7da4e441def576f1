#include "tests/support/gemini_fake.hpp"

#include <algorithm>
#include <atomic>
#include <memory>

namespace orva::test {

using Json = nlohmann::json;
using Reply = LoopbackHttpServer::Reply;

GeminiFake::GeminiFake() {
    reply_text("Jawapan ujian.");
}

Json GeminiFake::interaction(const std::vector<Block> &blocks) {
    Json content = Json::array();
    for (const auto &block : blocks) {
        Json annotations = Json::array();
        for (const auto &citation : block.citations) {
            Json note{{"type", "url_citation"}, {"url", citation.url}};
            if (!citation.title.empty())
                note["title"] = citation.title;
            annotations.push_back(note);
        }
        content.push_back(Json{{"type", "text"}, {"text", block.text}, {"annotations", annotations}});
    }
    // A thought step first, as the service sends one: it must not be read.
    return Json{{"id", "interaction-1"},
                {"status", "completed"},
                {"steps", Json::array({Json{{"type", "thought"}, {"content", Json::array({Json{{"text", "hmm"}}})}},
                                       Json{{"type", "model_output"}, {"content", content}}})}};
}

void GeminiFake::reply(const std::vector<Block> &blocks) {
    reply_json(interaction(blocks));
}

void GeminiFake::reply_json(const Json &body) {
    server_.serve(PATH, body.dump(), 200, "application/json");
}

Json GeminiFake::hop(const std::string &text, const std::string &id, const std::string &token,
                     std::vector<Citation> citations) {
    auto body = interaction({{text, std::move(citations)}});
    body["id"] = id;
    if (!token.empty()) {
        body["status"] = "requires_continuation";
        body["continuation_token"] = token;
    }
    return body;
}

Reply GeminiFake::json_reply(const Json &body, int status, std::chrono::milliseconds delay) {
    Reply reply{status, body.dump(), "application/json", {}};
    reply.stall = delay;
    return reply;
}

void GeminiFake::reply_in_turn(std::vector<Reply> replies) {
    auto next = std::make_shared<std::atomic<std::size_t>>(0);
    server_.on(PATH, [replies = std::move(replies), next](const LoopbackHttpServer::Request &) {
        const auto n = next->fetch_add(1);
        return replies.at(std::min(n, replies.size() - 1));
    });
}

Reply GeminiFake::malformed_reply() const {
    return Reply{200, R"({"steps": [{"type": "model_output", )", "application/json", {}};
}

Reply GeminiFake::reply_with_text(const std::string &text) const {
    return Reply{200, with_raw_text(interaction({{TEXT_MARK, {}}}).dump(), text), "application/json", {}};
}

} // namespace orva::test
