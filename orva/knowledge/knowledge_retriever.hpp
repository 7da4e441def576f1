#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "orva/knowledge/knowledge_context.hpp"

namespace orva {

// Reference material for answers that need no account of its own: a few fixed, verified facts,
// and (through the lookups built on this class) encyclopedia introductions, web snippets and
// machine translation. One instance lives as long as the core.
class KnowledgeRetriever {
  public:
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

    // Folded question -> (monotonic seconds, lookup result or absent). Never pruned.
    std::map<std::string, std::pair<double, std::optional<KnowledgeContext>>> _cache;
    // (folded trimmed text, source language, target language) -> translation. Never pruned.
    std::map<std::tuple<std::string, std::string, std::string>, std::string> _translation_cache;
};

} // namespace orva
