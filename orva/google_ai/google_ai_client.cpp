#include "orva/google_ai/google_ai_client.hpp"

#include <chrono>
#include <vector>

#include "orva/google_ai/interaction.hpp"
#include "orva/google_ai/interaction_stream.hpp"
#include "orva/net/json_access.hpp"
#include "orva/net/stream_faults.hpp"
#include "orva/platform/environment.hpp"
#include "orva/text/utf8.hpp"

namespace orva {
namespace {

using Json = nlohmann::ordered_json;

std::string trimmed_env(const char *name) {
    const auto value = platform::get_env(name);
    return value ? std::string(text::trim(*value)) : std::string();
}

// Transport errors are libcurl's own words; the key travels in a header and should never be
// among them, but the text is scrubbed anyway before it can reach the user.
std::string without_key(std::string text, const std::string &key) {
    if (key.empty())
        return text;
    for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at))
        text.replace(at, key.size(), "***");
    return text;
}

[[noreturn]] void unreachable(const std::string &description, const std::string &key) {
    throw RuntimeError("Google AI tidak dapat dihubungi: " + without_key(description, key));
}

// Raises what a response that is not a 2xx answer stands for.
void check(const net::HttpResponse &response, const std::string &key) {
    if (response.stopped)
        throw Stopped();
    if (!response.transport_ok())
        unreachable(response.error, key);
    // The service answers a wrong key with 400 and says so only in the body.
    if (response.status == 401 || response.status == 403 ||
        (response.status == 400 && google_ai::key_rejected(response.text())))
        throw RuntimeError("Kunci Google AI tidak sah atau belum dibenarkan untuk Gemini API.");
    if (response.status == 429)
        throw RuntimeError("Kuota Google AI telah dicapai. Cuba lagi kemudian.");
    if (!response.ok())
        throw RuntimeError("Google AI mengembalikan ralat HTTP " + std::to_string(response.status) + ".");
}

} // namespace

GoogleAIClient::GoogleAIClient(std::string model_name, std::string endpoint)
    : model(std::move(model_name)), endpoint_(std::move(endpoint)) {}

std::string GoogleAIClient::api_key() {
    auto key = trimmed_env("GOOGLE_API_KEY");
    return key.empty() ? trimmed_env("GEMINI_API_KEY") : key;
}

bool GoogleAIClient::configured() {
    return !api_key().empty();
}

Json GoogleAIClient::_post(const Json &payload, net::Seconds timeout) const {
    return exchange(payload, timeout, nullptr, nullptr);
}

Json GoogleAIClient::exchange(Json payload, net::Seconds timeout, net::TrimmedPieces *pieces,
                              const StopSignal *stop) const {
    const auto key = api_key();
    if (pieces)
        payload["stream"] = true;
    net::HttpRequest request;
    request.method = "POST";
    request.url = endpoint_;
    request.headers = {{"Content-Type", "application/json"}, {"x-goog-api-key", key}};
    request.body = google_ai::serialise(payload);
    request.timeout = net::to_millis(timeout);
    // libcurl would carry our own headers, the key among them, to wherever a redirect points.
    request.follow_redirects = false;
    request.stop = stop;
    if (!pieces) {
        const auto response = net::fetch(request);
        check(response, key);
        auto parsed = Json::parse(response.text(), nullptr, false);
        if (parsed.is_discarded())
            unreachable("jawapan bukan JSON yang sah", key);
        return parsed;
    }
    google_ai::InteractionStream stream(*pieces);
    request.on_body = [&stream](std::string_view bytes) { stream.feed(bytes); };
    try {
        check(net::fetch(request), key);
        return stream.finish();
    } catch (const net::MalformedStream &) {
        unreachable("jawapan bukan JSON yang sah", key);
    } catch (const net::StreamedFailure &failure) {
        const auto said = without_key(std::string(text::trim(failure.what())), key);
        throw RuntimeError(said.empty() ? "Google AI mengembalikan ralat." : "Google AI mengembalikan ralat: " + said);
    }
}

std::string GoogleAIClient::_model_text(const Json &result) {
    return google_ai::read_reply(result).text;
}

GoogleAIClient::Hops GoogleAIClient::interact(std::string_view prompt, bool with_search, net::Seconds timeout,
                                              net::TrimmedPieces *pieces, const StopSignal *stop) const {
    using Clock = std::chrono::steady_clock;
    // One limit for the whole reply, however many hops it takes.
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(timeout);
    std::vector<Json> hops;
    auto body = google_ai::request_body(model, prompt, with_search);
    net::Seconds left = timeout;
    for (;;) {
        try {
            hops.push_back(exchange(std::move(body), left, pieces, stop));
        } catch (const RuntimeError &) {
            // A hop that fails counts for nothing, streamed or not, even with part of its text
            // shown: the first hop's failure is the request's, as it is without streaming.
            auto so_far = google_ai::read_hops(hops);
            // With nothing received yet, the failure is all there is to tell.
            if (so_far.text.empty())
                throw;
            return {std::move(so_far), true};
        }
        const auto token = google_ai::continuation_token(hops.back());
        if (!token)
            return {google_ai::read_hops(hops), false};
        left = deadline - Clock::now();
        if (token->empty() || hops.size() >= MAX_HOPS || left <= net::Seconds::zero())
            return {google_ai::read_hops(hops), true};
        const auto id = net::as_text(net::member(hops.back(), "id"));
        body = google_ai::continuation_body(model, with_search, *token, id);
    }
}

std::optional<Json> GoogleAIClient::plan_windows_action(std::string_view request, net::Seconds timeout) const {
    if (!configured())
        return std::nullopt;
    const auto hops = interact(google_ai::plan_prompt(request), false, timeout);
    // Half a plan may parse as a different script from the one the model meant.
    if (hops.cut || hops.reply.text.empty())
        return std::nullopt;
    return google_ai::plan_from_text(hops.reply.text);
}

std::string GoogleAIClient::answer(std::string_view question, const std::vector<ChatMessage> &history,
                                   net::Seconds timeout, const TextPieces &pieces, const StopSignal *stop) const {
    if (!configured())
        throw RuntimeError("Google AI belum disambungkan. Tetapkan GEMINI_API_KEY pada Windows.");
    net::TrimmedPieces forward(pieces);
    auto hops = interact(google_ai::answer_prompt(question, history), true, timeout, pieces ? &forward : nullptr, stop);
    if (hops.reply.text.empty())
        throw RuntimeError("Google AI tidak memulangkan jawapan.");
    // The user sees that the rest is missing rather than taking the beginning for all of it.
    if (hops.cut)
        hops.reply.text += "\n" + std::string(CUT_LINE);
    return google_ai::with_citations(hops.reply);
}

} // namespace orva
