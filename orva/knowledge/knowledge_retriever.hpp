#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "orva/knowledge/knowledge_context.hpp"
#include "orva/net/http_client.hpp"
#include "orva/platform/clock.hpp"

namespace orva {

// Where the lookups go: the origin (scheme, host, port) of each service; the paths are the
// services' own. Tests and the ORVA_*_URL variables point them at other servers.
struct KnowledgeAddresses {
    std::string wikipedia_en = "https://en.wikipedia.org";
    std::string wikipedia_ms = "https://ms.wikipedia.org";
    std::string web_search = "https://www.bing.com";
    std::string translate = "https://translate.googleapis.com";
};

// Reference material for answers that need no account of its own: a few fixed, verified facts,
// and (through the lookups built on this class) encyclopedia introductions, web snippets and
// machine translation. One instance lives as long as the core.
class KnowledgeRetriever {
  public:
    // `clock`'s monotonic time decides when a cached lookup has expired.
    explicit KnowledgeRetriever(KnowledgeAddresses addresses = {},
                                const platform::Clock &clock = platform::system_clock());

    // Office-holders by ordinal, as officially styled; 4 and 7 are the same person.
    static const std::map<int, std::string_view> MALAYSIA_PRIME_MINISTERS;
    // The tenth office-holder's name without honorific.
    static const std::string_view TENTH_PRIME_MINISTER_SHORT;
    // Malay ordinal words with their numbers, in the order they are tried.
    static const std::vector<std::pair<std::string_view, int>> ORDINALS;
    static const std::string_view PMO_URL;
    static const std::string_view FORMER_PM_URL;

    // A fixed fact with its official source, when the question asks for one. Pure.
    static std::optional<KnowledgeContext> verified_fact(std::string_view question);
    // Whether the question asks for something time-sensitive (prices, weather, "today").
    static bool needs_live_web(std::string_view question);
    // Whether the text is a factual question at all.
    static bool looks_factual(std::string_view question);

    // An encyclopedia introduction for the question from the "en" or "ms" edition (anything
    // else means "en"), with a direct answer when the article is exactly the thing asked about.
    // Absent on any failure; at most two requests, each bounded by `timeout`.
    std::optional<KnowledgeContext> wikipedia_lookup(std::string_view question, std::string_view language = "ms",
                                                     net::Seconds timeout = net::Seconds(4.0)) const;
    // A fixed fact, else the Malay edition's answer to a factual question, remembered for an hour
    // (absent answers too). Not for two threads at once.
    std::optional<KnowledgeContext> lookup(std::string_view question, net::Seconds timeout = net::Seconds(4.0));
    // The web search snippet that best covers the question's words; absent on any failure.
    std::optional<KnowledgeContext> web_lookup(std::string_view question,
                                               net::Seconds timeout = net::Seconds(5.0)) const;
    // Machine translation between "ms" and "en", remembered per direction for the life of the
    // process; absent on any failure. Not for two threads at once.
    std::optional<std::string> translate_text(std::string_view text, std::string_view source = "ms",
                                              std::string_view target = "en", net::Seconds timeout = net::Seconds(3.0));
    std::optional<std::string> translate_to_english(std::string_view question,
                                                    net::Seconds timeout = net::Seconds(3.0));

    const KnowledgeAddresses &addresses() const { return addresses_; }

    // Folded question -> (monotonic seconds, lookup result or absent). Never pruned.
    std::map<std::string, std::pair<double, std::optional<KnowledgeContext>>> _cache;
    // (folded trimmed text, source language, target language) -> translation. Never pruned.
    std::map<std::tuple<std::string, std::string, std::string>, std::string> _translation_cache;

  private:
    KnowledgeAddresses addresses_;
    const platform::Clock *clock_;
};

} // namespace orva
