#include "tests/support/gemini_fake.hpp"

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

Reply GeminiFake::malformed_reply() const {
    return Reply{200, R"({"steps": [{"type": "model_output", )", "application/json", {}};
}

Reply GeminiFake::reply_with_text(const std::string &text) const {
    return Reply{200, with_raw_text(interaction({{TEXT_MARK, {}}}).dump(), text), "application/json", {}};
}

} // namespace orva::test
