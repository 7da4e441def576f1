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
    answer_with([reply = Reply{200, body.dump(), "application/json", {}}](const LoopbackHttpServer::Request &) {
        return reply;
    });
}

void GeminiFake::answer_with(LoopbackHttpServer::Handler handler) {
    server_.on(PATH, [this, handler = std::move(handler)](const LoopbackHttpServer::Request &request) {
        auto whole = handler(request);
        const auto asked = Json::parse(request.body, nullptr, false);
        if (asked.is_object() && asked.value("stream", false) == true)
            return streamed(whole, pace());
        return whole;
    });
}

namespace {

std::string event(const Json &data) {
    return "event: " + data["event_type"].get<std::string>() + "\ndata: " + data.dump() + "\n\n";
}

} // namespace

Reply GeminiFake::streamed(const Reply &whole, const Pace &pace) {
    const auto body = Json::parse(whole.body, nullptr, false);
    if (whole.status != 200 || !body.is_object() || !body.contains("steps"))
        return whole;
    std::vector<Frame> frames;
    auto lifecycle = body;
    lifecycle.erase("steps");
    frames.push_back({event({{"event_type", "interaction.created"},
                             {"interaction", {{"id", body.value("id", "")}, {"status", "in_progress"}}}})});
    int index = 0;
    const auto open_step = [&](const Json &step) {
        frames.push_back({event({{"event_type", "step.start"}, {"index", index}, {"step", step}})});
    };
    const auto close_step = [&] { frames.push_back({event({{"event_type", "step.stop"}, {"index", index++}})}); };
    const auto delta = [&](const Json &delta, bool text) {
        frames.push_back({event({{"event_type", "step.delta"}, {"index", index}, {"delta", delta}}), text});
    };
    for (const auto &step : body["steps"]) {
        const auto type = step.value("type", "");
        const auto content = step.value("content", Json::array());
        if (type != "model_output") {
            // The step's shell, then what it says in deltas (a thought's summary).
            auto shell = step;
            shell.erase("content");
            open_step(shell);
            if (type == "thought")
                for (const auto &item : content)
                    delta({{"type", "thought_summary"},
                           {"content", {{"type", "text"}, {"text", item.value("text", "")}}}},
                          false);
            close_step();
            continue;
        }
        if (content.empty()) {
            open_step({{"type", "model_output"}});
            close_step();
        }
        for (const auto &block : content) {
            open_step({{"type", "model_output"}});
            const auto text = block.value("text", "");
            if (!text.empty())
                for (const auto &piece : pieces_of(text, pace))
                    delta({{"type", "text"}, {"text", piece}}, true);
            if (const auto notes = block.value("annotations", Json::array()); !notes.empty())
                delta({{"type", "text_annotation_delta"}, {"annotations", notes}}, false);
            close_step();
        }
    }
    frames.push_back({event({{"event_type", "interaction.completed"}, {"interaction", lifecycle}})});
    frames.push_back({"event: done\ndata: [DONE]\n\n"});
    auto reply = paced_reply(frames, pace, "text/event-stream", ":\n");
    reply.stall = whole.stall;
    return reply;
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
    answer_with([replies = std::move(replies), next](const LoopbackHttpServer::Request &) {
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
