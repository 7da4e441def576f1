#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/fake_service.hpp"

namespace orva::test {

// The Gemini interactions endpoint: POST /v1beta/interactions answers with "steps" of type
// "model_output" whose content blocks carry text and url_citation annotations. A request with
// "stream": true gets the same interaction as server-sent events, at the fake's pace().
class GeminiFake : public FakeService {
  public:
    static constexpr const char *PATH = "/v1beta/interactions";

    struct Citation {
        std::string url;
        std::string title; // empty: no "title" member
    };
    struct Block {
        std::string text;
        std::vector<Citation> citations;
    };

    GeminiFake();

    // The reply to every request from now on: one model_output step holding `blocks`.
    void reply(const std::vector<Block> &blocks);
    // The reply: one block of text, no citations.
    void reply_text(const std::string &text) { reply({{text, {}}}); }
    // Any JSON body at all.
    void reply_json(const nlohmann::json &body);
    // The n-th request gets the n-th reply; the last one answers every request after it.
    void reply_in_turn(std::vector<LoopbackHttpServer::Reply> replies);

    // The interaction body holding `blocks`, as the service writes it.
    static nlohmann::json interaction(const std::vector<Block> &blocks);
    // One hop of a long reply: the interaction holding `text` with its own `id`, stopped at the
    // output limit with `token` for the rest (no token: the reply is complete).
    static nlohmann::json hop(const std::string &text, const std::string &id, const std::string &token = "",
                              std::vector<Citation> citations = {});
    // `body` sent with `status`, after `delay`.
    static LoopbackHttpServer::Reply json_reply(const nlohmann::json &body, int status = 200,
                                                std::chrono::milliseconds delay = {});

    // The streamed form of `whole` (the reply a request that does not stream gets), at `pace`:
    // interaction.created; each step's step.start, deltas and step.stop, every model_output block
    // a step of its own with its text in text deltas of the pace's pieces and its citations in a
    // text_annotation_delta after them; interaction.completed with the interaction's members but
    // its steps; then the closing [DONE]. While it waits it sends SSE comments. A reply that is
    // not an interaction with status 200 comes back as it is.
    static LoopbackHttpServer::Reply streamed(const LoopbackHttpServer::Reply &whole, const Pace &pace);

  protected:
    LoopbackHttpServer::Reply malformed_reply() const override;
    LoopbackHttpServer::Reply reply_with_text(const std::string &text) const override;

  private:
    // Answers PATH through `handler`, streamed requests in the streamed form.
    void answer_with(LoopbackHttpServer::Handler handler);
};

} // namespace orva::test
