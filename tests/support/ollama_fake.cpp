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
    server_.on("/api/chat", [reply](const LoopbackHttpServer::Request &) { return reply; });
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
