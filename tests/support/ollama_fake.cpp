/*
 * Registers canned handlers for the model list, chat and model loading on the loopback server.
 * Chat text reaches the client as one JSON object or, if the request asks for a stream, as
 * newline-ended JSON lines handed to paced_reply. Calling models or chat_reply again sets the
 * handler for that path anew.
 */
#include "tests/support/ollama_fake.hpp"

#include <nlohmann/json.hpp>

namespace orva::test {

using Json = nlohmann::json;
using Reply = LoopbackHttpServer::Reply;

OllamaFake::OllamaFake() {
    models(std::vector<std::string>{"qwen2.5:3b"});
    chat_reply("Jawapan tempatan.");
    server_.on("/api/generate", [](const LoopbackHttpServer::Request &) {
        return Reply{200, R"({"model":"qwen2.5:3b","response":"","done":true})", "application/json", {}};
    });
}

void OllamaFake::models(std::function<std::vector<std::string>()> listed) {
    server_.on("/api/tags", [listed](const LoopbackHttpServer::Request &) {
        Json list = Json::array();
        for (const auto &name : listed())
            list.push_back(Json{{"name", name}, {"model", name}, {"size", 1929912432}});
        return Reply{200, Json{{"models", list}}.dump(), "application/json", {}};
    });
}

void OllamaFake::chat_reply(const std::string &content) {
    const auto reply = reply_with_text(content);
    server_.on("/api/chat", [this, reply, content](const LoopbackHttpServer::Request &request) {
        // Parsing without exceptions turns a broken body into a non-object, which gets the plain
        // reply. That reply is built once, while the streamed one is built for each request and so
        // uses the pace() of that moment.
        const auto asked = Json::parse(request.body, nullptr, false);
        if (asked.is_object() && asked.value("stream", false) == true)
            return streamed(content, pace());
        return reply;
    });
}

Reply OllamaFake::streamed(const std::string &content, const Pace &pace) {
    const auto line = [](const std::string &piece, bool done) {
        Json object{{"model", "qwen2.5:3b"},
                    {"created_at", "2026-01-01T00:00:00Z"},
                    {"message", Json{{"role", "assistant"}, {"content", piece}}},
                    {"done", done}};
        if (done) {
            object["done_reason"] = "stop";
            object["eval_count"] = 42;
        }
        // The replace handler puts U+FFFD in place of invalid UTF-8, where the default would
        // throw.
        return object.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
    };
    std::vector<Frame> frames;
    if (!content.empty())
        for (const auto &piece : pieces_of(content, pace))
            frames.push_back({line(piece, false), true});
    // Empty content skips the pieces, so the stream is then this closing line alone.
    frames.push_back({line("", true)});
    return paced_reply(frames, pace, "application/x-ndjson", "\n");
}

Reply OllamaFake::malformed_reply() const {
    return Reply{200, R"({"message": {"content": "sep)", "application/json", {}};
}

Reply OllamaFake::reply_with_text(const std::string &text) const {
    const Json body{
        {"model", "qwen2.5:3b"}, {"message", Json{{"role", "assistant"}, {"content", TEXT_MARK}}}, {"done", true}};
    return Reply{200, with_raw_text(body.dump(), text), "application/json", {}};
}

} // namespace orva::test
