/*
 * Builds the JSON bodies sent to the interactions endpoint and reads what comes back: answer text,
 * citations, a continuation token or a plan. For a continued answer, continuation_token decides
 * from one response whether another request is due, continuation_body forms it, and read_hops
 * joins the gathered responses, which have to be given in the order they came. Strings and arrays
 * are type-checked before use, so a member of the wrong type is passed over instead of throwing.
 * Nothing is remembered between calls.
 */
#include "orva/google_ai/interaction.hpp"

#include <set>

#include "orva/net/json_access.hpp"
#include "orva/text/utf8.hpp"

namespace orva::google_ai {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::size_t SHOWN_CITATIONS = 5;

using net::as_text;
using net::member;
using net::member_at;

bool has_type(const Json &object, std::string_view type) {
    const auto &t = member(object, "type");
    return t.is_string() && t.get_ref<const std::string &>() == type;
}

// The static empty array outlives the call, so a loop can hold the returned reference either way;
// for a real array it refers to the caller's value, which must outlive the loop.
const Json &list(const Json &value) {
    static const Json empty = Json::array();
    return value.is_array() ? value : empty;
}

} // namespace

Json request_body(std::string_view model, std::string_view prompt, bool with_search) {
    Json body = Json::object();
    body["model"] = model;
    body["input"] = prompt;
    if (with_search)
        body["tools"] = Json::array({Json{{"type", "google_search"}}});
    return body;
}

Json continuation_body(std::string_view model, bool with_search, std::string_view token, std::string_view previous_id) {
    Json body = Json::object();
    body["model"] = model;
    if (with_search)
        body["tools"] = Json::array({Json{{"type", "google_search"}}});
    body["continuation_token"] = token;
    // An empty id means the stopped response had none; the key is then left out, not sent blank.
    if (!previous_id.empty())
        body["previous_interaction_id"] = previous_id;
    return body;
}

std::string serialise(const Json &body) {
    // The replace handler writes U+FFFD for invalid UTF-8, where the default handler would throw
    // on a question holding a broken byte.
    return body.dump(-1, ' ', false, Json::error_handler_t::replace);
}

InteractionReply read_reply(const Json &response) {
    return read_hops(std::span(&response, 1));
}

InteractionReply read_hops(std::span<const Json> responses) {
    InteractionReply reply;
    // Shared by all the responses, so an address cited in two hops is listed once.
    std::set<std::string, std::less<>> cited;
    for (const auto &response : responses) {
        for (const auto &step : list(member(response, "steps"))) {
            if (!has_type(step, "model_output"))
                continue;
            for (const auto &block : list(member(step, "content"))) {
                // text is a view into raw, so raw has to stay in scope until the append. Blocks "
                // A ", "" and "B" give "A", a line break and "B": blank blocks add no empty line.
                const auto raw = as_text(member(block, "text"));
                const auto text = text::trim(raw);
                if (!text.empty()) {
                    if (!reply.text.empty())
                        reply.text += '\n';
                    reply.text += text;
                }
                for (const auto &note : list(member(block, "annotations"))) {
                    if (!has_type(note, "url_citation"))
                        continue;
                    std::string url(text::trim(as_text(member(note, "url"))));
                    // insert is both the test and the record. The first citation of an address
                    // therefore also fixes its title, even when a later one has a better title.
                    if (url.empty() || !cited.insert(url).second)
                        continue;
                    std::string title(text::trim(as_text(member(note, "title"))));
                    reply.citations.push_back({title.empty() ? "Sumber web" : std::move(title), std::move(url)});
                }
            }
        }
    }
    reply.text = std::string(text::trim(reply.text));
    return reply;
}

std::optional<std::string> continuation_token(const Json &response) {
    const auto &status = member(response, "status");
    // The status alone decides; a token that comes with any other status is ignored.
    if (!status.is_string() || status.get_ref<const std::string &>() != "requires_continuation")
        return std::nullopt;
    const auto &token = member(response, "continuation_token");
    return token.is_string() ? token.get<std::string>() : std::string();
}

bool key_rejected(std::string_view error_body) {
    // With exceptions off, an error body that is not JSON does not throw here.
    const auto body = Json::parse(error_body, nullptr, false);
    for (const auto &detail : list(member_at(body, {"error", "details"}))) {
        const auto &reason = member(detail, "reason");
        if (reason.is_string() && reason.get_ref<const std::string &>() == "API_KEY_INVALID")
            return true;
    }
    return false;
}

std::string with_citations(const InteractionReply &reply) {
    std::string out = reply.text;
    if (reply.citations.empty())
        return out;
    out += "\n\nSumber Google:";
    // The limit applies only to what is shown: seven citations give the heading and five lines,
    // while the reply keeps all seven.
    for (std::size_t i = 0; i < reply.citations.size() && i < SHOWN_CITATIONS; ++i)
        out += "\n- " + reply.citations[i].title + ": " + reply.citations[i].url;
    return out;
}

std::optional<Json> plan_from_text(std::string_view model_text) {
    auto text = text::trim(model_text);
    // Unwrapping happens only when the fence opens the text. A fenced plan loses its backticks,
    // then the word json, then the line breaks around the object. Prose before the fence stays in
    // place, and the parse below then fails, giving no plan.
    if (text.starts_with("```")) {
        text = text::trim_chars(text, "`");
        if (text.starts_with("json"))
            text.remove_prefix(4);
        text = text::trim(text);
    }
    auto plan = Json::parse(text, nullptr, false);
    // Only "type" is checked; the other members go to the caller as the model wrote them.
    if (plan.is_discarded() || !(has_type(plan, "answer") || has_type(plan, "powershell")))
        return std::nullopt;
    return plan;
}

} // namespace orva::google_ai
