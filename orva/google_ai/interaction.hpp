#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "orva/net/chat_message.hpp"

// The pure half of the cloud client: prompts, request bodies and reading the replies.
namespace orva::google_ai {

// The instruction for judging whether a request asks for a PC action, with the request.
std::string plan_prompt(std::string_view request);
// The last 8 turns, one line each ("Pengguna: ..." / "ORVA: ..."), or the no-history line.
std::string history_text(const std::vector<ChatMessage> &history);
// The answering instruction, the history and the question.
std::string answer_prompt(std::string_view question, const std::vector<ChatMessage> &history);

// {"model", "input"} and, for answers, the web search tool; keys in this order.
nlohmann::ordered_json request_body(std::string_view model, std::string_view prompt, bool with_search);
// The body that asks for the rest of a response the service stopped at its output limit: the
// same model (and tools), no input, and the stopped response's token and id (when it had one).
nlohmann::ordered_json continuation_body(std::string_view model, bool with_search, std::string_view token,
                                         std::string_view previous_id);
// The body as sent: compact, non-ASCII written as itself.
std::string serialise(const nlohmann::ordered_json &body);

struct Citation {
    std::string title;
    std::string url;
};
struct InteractionReply {
    std::string text;                // the model_output texts, one per line, trimmed
    std::vector<Citation> citations; // each address once, in order of first citation
};
// Reads the model_output steps of a response; anything of an unexpected shape counts as absent.
InteractionReply read_reply(const nlohmann::ordered_json &response);
// The steps of every response of one continued answer, read in order as if one response held them.
InteractionReply read_hops(std::span<const nlohmann::ordered_json> responses);

// The token that asks for the rest, when the response says "requires_continuation" (empty when
// it gave none); absent when the response is complete.
std::optional<std::string> continuation_token(const nlohmann::ordered_json &response);

// An error body whose details give the reason API_KEY_INVALID: the service's answer to a
// wrong key, sent with status 400 rather than 401.
bool key_rejected(std::string_view error_body);

// The reply text with the "Sumber Google:" block of the first five citations, when any.
std::string with_citations(const InteractionReply &reply);

// The plan object in the model's text, unwrapped from a lower-case "json" fence; absent unless
// it is an object whose "type" is "answer" or "powershell".
std::optional<nlohmann::ordered_json> plan_from_text(std::string_view model_text);

} // namespace orva::google_ai
