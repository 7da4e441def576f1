/*
 * Implements the web search and the machine translation of KnowledgeRetriever, both through
 * service_get. The search asks for RSS and leaves the choice of item to best_snippet, keeping
 * nothing between calls. The translation looks in _translation_cache first and stores only
 * successful results there, which is why it is not const and must not run on two threads at once.
 */
#include "orva/knowledge/knowledge_retriever.hpp"
#include "orva/knowledge/service_request.hpp"
#include "orva/knowledge/web_snippets.hpp"
#include "orva/text/utf8.hpp"

namespace orva {
namespace {

constexpr std::string_view USER_AGENT = "Mozilla/5.0 ORVA-AI/0.1";

// The pieces of a translation reply joined: the first element is the list of segments, each a
// list whose first element is a piece of translated text.
std::string joined_translation(const nlohmann::json &reply) {
    std::string out;
    // Each level is checked before it is indexed, so a reply of another shape gives an empty
    // string, which translate_text treats as a failure.
    if (!reply.is_array() || reply.empty() || !reply[0].is_array())
        return out;
    // A long text comes back in several segments: [[["Hello ", "Helo "], ["world", "dunia"]]]
    // gives "Hello world". The pieces are joined without a separator, as they carry their own
    // spacing.
    for (const auto &segment : reply[0]) {
        if (segment.is_array() && !segment.empty() && segment[0].is_string())
            out += segment[0].get_ref<const std::string &>();
    }
    return std::string(text::trim(out));
}

} // namespace

std::optional<KnowledgeContext> KnowledgeRetriever::web_lookup(std::string_view question, net::Seconds timeout) const {
    const auto response = knowledge::service_get(
        addresses_.web_search, "/search", {{"q", std::string(question)}, {"format", "rss"}}, USER_AGENT, timeout);
    if (!response.ok())
        return std::nullopt;
    return web_snippets::best_snippet(response.text(), question);
}

std::optional<std::string> KnowledgeRetriever::translate_text(std::string_view text, std::string_view source,
                                                              std::string_view target, net::Seconds timeout) {
    // Folding and trimming let variants of one text share an entry, while the request below still
    // sends the text as it was given. The languages are part of the key, so the two directions
    // never mix. The parameter named text does not hide the namespace here, because a name before
    // :: is looked up only among namespaces and types.
    auto key = std::tuple(std::string(text::trim(text::fold(text))), std::string(source), std::string(target));
    if (const auto it = _translation_cache.find(key); it != _translation_cache.end())
        return it->second;
    const auto reply = knowledge::json_body(knowledge::service_get(addresses_.translate, "/translate_a/single",
                                                                   {{"client", "gtx"},
                                                                    {"sl", std::string(source)},
                                                                    {"tl", std::string(target)},
                                                                    {"dt", "t"},
                                                                    {"q", std::string(text)}},
                                                                   USER_AGENT, timeout));
    if (!reply)
        return std::nullopt;
    auto translated = joined_translation(*reply);
    // Returning before the emplace keeps failures out of the cache, so the next call for the same
    // text tries again.
    if (translated.empty())
        return std::nullopt;
    _translation_cache.emplace(std::move(key), translated);
    return translated;
}

std::optional<std::string> KnowledgeRetriever::translate_to_english(std::string_view question, net::Seconds timeout) {
    return translate_text(question, "ms", "en", timeout);
}

} // namespace orva
