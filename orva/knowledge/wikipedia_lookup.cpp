/*
 * Looks a question up in an encyclopedia edition in two steps: a search for candidate articles,
 * then a request for the introduction of the chosen one. The encyclopedia helpers reduce the
 * question to a phrase, choose among the results and build the context. KnowledgeRetriever::lookup
 * sits on top: it tries the fixed facts first, drops questions that are not factual, and keeps the
 * outcome in _cache. That cache is changed without a lock, so lookup must stay on one thread at a
 * time.
 */
#include "orva/knowledge/encyclopedia.hpp"
#include "orva/knowledge/knowledge_retriever.hpp"
#include "orva/knowledge/service_request.hpp"
#include "orva/net/json_access.hpp"
#include "orva/net/origin.hpp"
#include "orva/text/utf8.hpp"

namespace orva {
namespace {

constexpr std::string_view USER_AGENT = "ORVA-AI/0.1 (local desktop assistant)";
constexpr std::string_view API_PATH = "/w/api.php";
constexpr double CACHE_SECONDS = 3600.0;

std::optional<std::vector<encyclopedia::SearchResult>> search_results(std::string_view origin, const std::string &terms,
                                                                      net::Seconds timeout) {
    const auto reply = knowledge::json_body(knowledge::service_get(origin, API_PATH,
                                                                   {{"action", "query"},
                                                                    {"list", "search"},
                                                                    {"srsearch", terms},
                                                                    {"format", "json"},
                                                                    {"utf8", "1"},
                                                                    {"srlimit", "5"}},
                                                                   USER_AGENT, timeout));
    if (!reply)
        return std::nullopt;
    const auto &found = net::member_at(*reply, {"query", "search"});
    // A reply can be valid JSON and still hold no result list, for instance an error object; that
    // counts as a failure.
    if (!found.is_array())
        return std::nullopt;
    std::vector<encyclopedia::SearchResult> results;
    for (const auto &entry : found) {
        encyclopedia::SearchResult result{knowledge::json_text(entry, "title"), knowledge::json_text(entry, "snippet"),
                                          std::nullopt};
        // Page ids arrive as numbers and are kept as text, 736 becoming "736". A missing id leaves
        // page_id absent, and wikipedia_lookup then skips the second request.
        if (auto id = knowledge::json_text(entry, "pageid"); !id.empty())
            result.page_id = std::move(id);
        results.push_back(std::move(result));
    }
    return results;
}

// The article's introduction (three sentences, plain text), or absent.
std::optional<std::string> introduction(std::string_view origin, const std::string &page_id, net::Seconds timeout) {
    const auto reply = knowledge::json_body(knowledge::service_get(origin, API_PATH,
                                                                   {{"action", "query"},
                                                                    {"prop", "extracts"},
                                                                    {"pageids", page_id},
                                                                    {"exintro", "1"},
                                                                    {"explaintext", "1"},
                                                                    {"exsentences", "3"},
                                                                    {"format", "json"}},
                                                                   USER_AGENT, timeout));
    if (!reply)
        return std::nullopt;
    // The reply keys its pages by id, so the id sent in the query is also the member name to read:
    // query, pages, "736", extract.
    const auto extract = knowledge::json_text(net::member_at(*reply, {"query", "pages", page_id.c_str()}), "extract");
    const auto text = text::trim(extract);
    if (text.empty())
        return std::nullopt;
    return std::string(text);
}

} // namespace

// Only the address of the clock is kept, so the clock must outlive this object.
KnowledgeRetriever::KnowledgeRetriever(KnowledgeAddresses addresses, const platform::Clock &clock)
    : addresses_(std::move(addresses)), clock_(&clock) {}

std::optional<KnowledgeContext>
KnowledgeRetriever::wikipedia_lookup(std::string_view question, std::string_view language, net::Seconds timeout) const {
    // Reduced to exactly "ms" or "en" here, so the origin and the edition given to the context
    // always agree.
    const std::string edition = language == "ms" ? "ms" : "en";
    const auto &origin = edition == "ms" ? addresses_.wikipedia_ms : addresses_.wikipedia_en;
    const auto phrase = encyclopedia::answer_phrase(encyclopedia::normalise(question));

    // When no phrase can be drawn from the question, the question itself is searched as it was
    // asked.
    const auto results = search_results(origin, phrase.empty() ? std::string(question) : phrase, timeout);
    if (!results || results->empty())
        return std::nullopt;
    auto choice = encyclopedia::choose(*results, phrase);
    if (!choice)
        return std::nullopt;
    const auto &chosen = (*results)[choice->index];
    // The snippet stands in when the introduction cannot be had.
    std::string text = std::move(choice->text);
    // The timeout applies to each request separately, so with 4 seconds the two together may take
    // about 8. A failure here is not fatal, because the text already holds the snippet.
    if (chosen.page_id) {
        if (auto intro = introduction(origin, *chosen.page_id, timeout))
            text = std::move(*intro);
    }
    // Must come after the introduction has replaced the snippet, since the direct answer is built
    // from the final text.
    auto direct = encyclopedia::direct_answer(chosen.title, phrase, text);
    return encyclopedia::context(edition, net::origin_of(origin) + "/", chosen, text, std::move(direct));
}

std::optional<KnowledgeContext> KnowledgeRetriever::lookup(std::string_view question, net::Seconds timeout) {
    // Fixed facts come first and are never cached, as they cost no request.
    if (auto fact = verified_fact(question))
        return fact;
    if (!looks_factual(question))
        return std::nullopt;
    std::string key(text::trim(text::fold(question)));
    // Monotonic time, so changing the system clock neither expires nor prolongs an entry. It is
    // read before the request, so the age of an entry includes the time the lookup took.
    const double now = clock_->steady_seconds();
    // An entry stored at second 100 is used until just before second 3700. The stored result may
    // itself be absent, in which case absent is returned without a new request.
    if (const auto it = _cache.find(key); it != _cache.end() && now - it->second.first < CACHE_SECONDS)
        return it->second.second;
    auto result = wikipedia_lookup(question, "ms", timeout);
    // Assignment through the index replaces an expired entry under the same key; emplace would
    // leave the old one in place.
    _cache[std::move(key)] = {now, result};
    return result;
}

} // namespace orva
