/*
 * Talks to an Ollama server over HTTP: looks for the model in the server's list, warms it up and
 * runs chats. A chat builds its JSON body, wraps it in a POST and sends it; with a piece receiver
 * the reply is read through ChatStream as it arrives, otherwise it is parsed whole. Transport,
 * status and format failures become RuntimeError, and a stop becomes Stopped.
 */
#include "orva/ollama/ollama_client.hpp"

#include <algorithm>

#include "orva/net/json_access.hpp"
#include "orva/net/stream_faults.hpp"
#include "orva/ollama/chat_stream.hpp"
#include "orva/text/utf8.hpp"

namespace orva {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char *KEEP_ALIVE = "30m";
// Sent by both the warm-up and the chat: Ollama reloads a model when the context size changes, so
// different values would waste the warm-up.
constexpr int CONTEXT_TOKENS = 4096;

// Request paths start with "/", so a base kept as "host/" would give "host//api/chat".
std::string without_trailing_slashes(std::string url) {
    while (url.ends_with('/'))
        url.pop_back();
    return url;
}

using net::member;

// Invalid UTF-8 is replaced in the output; the library's default handler would throw instead.
std::string serialise(const Json &body) {
    return body.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace

OllamaClient::OllamaClient(std::string base, std::string model_name)
    : base_url(without_trailing_slashes(std::move(base))), model(std::move(model_name)) {}

// "abc:7b" gives "abc"; a name without a colon is kept whole. The result is a view into the
// argument, which must outlive it.
std::string_view OllamaClient::model_family(std::string_view name) {
    return name.substr(0, name.find(':'));
}

Json OllamaClient::chat_body(std::string_view model, const std::vector<ChatMessage> &messages, int num_predict) {
    Json list = Json::array();
    for (const auto &m : messages)
        list.push_back(Json{{"role", m.role}, {"content", m.content}});
    Json options = Json::object();
    options["temperature"] = 0.0;
    options["top_p"] = 0.8;
    // Limits the reply length whatever the caller asks for: 10 becomes 32 and 2000 becomes 512.
    options["num_predict"] = std::clamp(num_predict, 32, 512);
    options["num_ctx"] = CONTEXT_TOKENS;
    Json body = Json::object();
    body["model"] = model;
    body["messages"] = std::move(list);
    body["stream"] = false;
    body["keep_alive"] = KEEP_ALIVE;
    body["options"] = std::move(options);
    return body;
}

Json OllamaClient::warmup_body(std::string_view model) {
    Json body = Json::object();
    body["model"] = model;
    body["prompt"] = "";
    body["stream"] = false;
    body["keep_alive"] = KEEP_ALIVE;
    body["options"] = Json{{"num_ctx", CONTEXT_TOKENS}};
    return body;
}

net::HttpRequest OllamaClient::post_request(std::string_view path, const Json &body, net::Seconds timeout) const {
    net::HttpRequest request;
    request.method = "POST";
    request.url = base_url + std::string(path);
    request.headers = {{"Content-Type", "application/json"}};
    request.body = serialise(body);
    request.timeout = net::to_millis(timeout);
    return request;
}

bool OllamaClient::available(net::Seconds timeout) const {
    const auto response = net::get(base_url + "/api/tags", {}, net::to_millis(timeout));
    if (!response.ok())
        return false;
    // Invalid JSON gives a discarded value, which is not an object, so "models" reads as null and
    // the array test below returns false.
    const auto tags = Json::parse(response.text(), nullptr, false);
    const auto &models = member(tags, "models");
    if (!models.is_array())
        return false;
    // Tags are ignored: a wanted "abc:7b" matches a listed "abc:latest".
    const auto wanted = model_family(model);
    return std::any_of(models.begin(), models.end(), [&](const Json &entry) {
        const auto &name = member(entry, "name");
        return name.is_string() && model_family(name.get_ref<const std::string &>()) == wanted;
    });
}

std::string OllamaClient::chat(const std::vector<ChatMessage> &messages, net::Seconds timeout, int num_predict,
                               const TextPieces &pieces, const StopSignal *stop) const {
    auto body = chat_body(model, messages, num_predict);
    if (pieces)
        body["stream"] = true;
    auto request = post_request("/api/chat", body, timeout);
    // When this is null, fetch falls back to the stop of the thread's current StopScope.
    request.stop = stop;
    // The forwarder, the stream and the callback refer to one another by reference, which holds
    // because fetch blocks until the exchange is over.
    net::TrimmedPieces forward(pieces);
    ollama::ChatStream stream(forward);
    if (pieces)
        request.on_body = [&stream](std::string_view bytes) { stream.feed(bytes); };
    // Covers fetch as well as the parsing, since what stream.feed throws inside the callback is
    // raised again by fetch.
    try {
        const auto response = net::fetch(request);
        // Tested first because a stopped response also carries an error text, which would
        // otherwise be reported as a failed connection.
        if (response.stopped)
            throw Stopped();
        if (!response.transport_ok())
            throw RuntimeError("Ollama tidak dapat dihubungi: " + response.error);
        if (!response.ok())
            throw RuntimeError("Ollama HTTP " + std::to_string(response.status));
        // The body has already gone to the stream, so response.body is empty here. finish may
        // still parse a last line without "\n", and so can throw too.
        if (pieces)
            return stream.finish();
        const auto reply = Json::parse(response.text(), nullptr, false);
        if (reply.is_discarded())
            throw net::MalformedStream();
        const auto &content = member(member(reply, "message"), "content");
        // Missing or non-string content gives an empty answer rather than an error.
        return content.is_string() ? std::string(text::trim(content.get_ref<const std::string &>())) : std::string();
    } catch (const net::MalformedStream &) {
        throw RuntimeError("Ollama tidak dapat dihubungi: jawapan bukan JSON yang sah");
    } catch (const net::StreamedFailure &failure) {
        const auto said = text::trim(failure.what());
        throw RuntimeError(said.empty() ? std::string("Ollama mengembalikan ralat.")
                                        : "Ollama mengembalikan ralat: " + std::string(said));
    }
}

bool OllamaClient::warmup(net::Seconds timeout) const {
    if (!ensure_available())
        return false;
    // True only for a 2xx status; a time-out or failed connection gives false without throwing.
    return net::fetch(post_request("/api/generate", warmup_body(model), timeout)).ok();
}

} // namespace orva
