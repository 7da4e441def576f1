/*
 * Turns a question into a search phrase, ranks the search results against it and packs the chosen
 * article for the model. The question passes through normalise and then answer_phrase; the
 * resulting phrase drives both choose and direct_answer, and context takes the chosen result with
 * its text. These steps compare plain strings, so the phrase has to be in the normalised form that
 * titles are brought to. No state is kept between calls apart from the fixed patterns and word
 * list.
 */
#include "orva/knowledge/encyclopedia.hpp"

#include "orva/knowledge/tokens.hpp"
#include "orva/text/html.hpp"
#include "orva/text/regex.hpp"
#include "orva/text/utf8.hpp"

namespace orva::encyclopedia {
namespace {

using text::Regex;

constexpr std::size_t RESULTS_RANKED = 8;
constexpr std::size_t CONTEXT_CHARS = 2200;
constexpr std::size_t DIRECT_MIN_CHARS = 20;
constexpr std::size_t DIRECT_MAX_CHARS = 600;

// Runs of spaces made one, and trimmed.
std::string collapse_spaces(std::string_view text) {
    std::string out;
    for (char c : text) {
        const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
        if (!space)
            out += c;
        else if (!out.empty() && out.back() != ' ')
            out += ' ';
    }
    // Blanks at the start are never added and runs give one space, so at most one is left to
    // remove.
    if (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

} // namespace

// Works byte by byte on the folded text. "C++ (language)" becomes "c language": the signs turn
// into spaces, which are then collapsed.
std::string normalise(std::string_view text) {
    const auto folded = text::fold(text);
    std::string out;
    out.reserve(folded.size());
    bool in_other = false;
    for (char c : folded) {
        if (knowledge::is_token_char(c) || c == ' ') {
            out += c;
            in_other = false;
        } else if (!in_other) {
            out += ' ';
            in_other = true;
        }
    }
    return collapse_spaces(out);
}

// "what is the capital of malaysia" gives "capital of malaysia", and "briefly explain
// photosynthesis" gives "photosynthesis". The opening needs a blank after its question word, so a
// lone "what" is left as it is.
std::string answer_phrase(std::string_view normalised_question) {
    static const Regex opening(R"(^(?:(?:briefly|shortly)\s+)?(?:who|what|when|where|which|how|explain|describe|)"
                               R"(define|list)\s+(?:(?:is|was|were|are|did|does|do)\s+)?(?:the\s+)?)");
    static const Regex brevity(R"(\b(?:briefly|shortly|in brief)\b)");
    std::string_view rest = normalised_question;
    if (const auto m = opening.match_start(rest))
        rest.remove_prefix(m->end());
    // Cutting a word from the middle leaves two spaces side by side, so the rest is collapsed
    // again.
    return collapse_spaces(brevity.replace_all(rest, ""));
}

std::set<std::string, std::less<>> query_tokens(std::string_view phrase) {
    static const std::set<std::string_view> common{"a",  "an",  "in",  "is",  "of",   "on",
                                                   "to", "the", "was", "who", "were", "what"};
    // "capital of malaysia" gives "capital" and "malaysia".
    return knowledge::word_tokens(phrase, common);
}

std::optional<Choice> choose(const std::vector<SearchResult> &results, std::string_view phrase) {
    static const Regex entertainment(R"(\b(?:film|movie|song|album|band|novel|television series|drama film)\b)");
    static const Regex asks_entertainment(R"(\b(?:film|movie|song|album|band|novel|series)\b)");
    const auto tokens = query_tokens(phrase);
    const bool entertainment_asked = asks_entertainment.contains_match(phrase);
    std::optional<Choice> best;
    // The limit counts positions, so a result with an empty snippet still uses up one of the
    // eight.
    for (std::size_t index = 0; index < results.size() && index < RESULTS_RANKED; ++index) {
        auto clean = text::html_to_text(results[index].snippet);
        if (clean.empty())
            continue;
        const auto title = text::fold(results[index].title);
        const auto searchable = text::fold(results[index].title + " " + clean);
        // Each place down costs 5 points. A query word earns 1 in the text and 1 more in the
        // title, since searchable includes the title. For "capital of malaysia", a second result
        // with that title scores 95 + 4 + 3 = 102 and beats a first result that matches nothing,
        // at 100. Words are found as substrings, so "art" also matches "party".
        int score = 100 - 5 * static_cast<int>(index);
        for (const auto &token : tokens)
            score += static_cast<int>(searchable.find(token) != std::string::npos) +
                     static_cast<int>(title.find(token) != std::string::npos);
        // An empty phrase is found in every string, so without the first test it would earn the
        // bonus everywhere.
        if (!phrase.empty() && searchable.find(phrase) != std::string::npos)
            score += 3;
        // With three query words such an article reaches at most 100 + 6 + 3 - 100 = 9, below the
        // 65 that an eighth result starts from. It can still win when no other result has text.
        if (!entertainment_asked && entertainment.contains_match(searchable))
            score -= 100;
        if (!best || score > best->score)
            best = Choice{index, score, std::move(clean)};
    }
    return best;
}

std::optional<std::string> direct_answer(std::string_view title, std::string_view phrase, std::string_view text) {
    static const Regex sentence_end(R"([.!?]\s)");
    const auto normalised_title = normalise(title);
    // The empty test matters because a title of only signs normalises to nothing and would equal
    // an empty phrase.
    if (normalised_title.empty() || normalised_title != phrase)
        return std::nullopt;
    const auto end = sentence_end.search(text);
    // The pattern needs a blank after the mark, so "3.5" does not end a sentence. start() + 1
    // keeps the mark and drops the blank; with no match the whole text is taken as one sentence.
    const auto sentence = text::trim(end ? text.substr(0, end->start() + 1) : text);
    const auto length = text::length(sentence);
    if (length < DIRECT_MIN_CHARS || length > DIRECT_MAX_CHARS)
        return std::nullopt;
    return std::string(sentence);
}

KnowledgeContext context(std::string_view language, std::string_view root_url, const SearchResult &chosen,
                         std::string_view text, std::optional<std::string> direct) {
    // Any language other than "ms" is labelled as the English edition.
    const std::string edition = language == "ms" ? "Wikipedia Bahasa Melayu \u2014 " : "Wikipedia English \u2014 ";
    const std::string heading = chosen.title.empty() ? "Wikipedia" : chosen.title;
    KnowledgeContext result;
    // The limit covers the heading too: "Kuala Lumpur: " takes 14 characters and leaves 2186 for
    // the text.
    result.text = std::string(text::prefix(heading + ": " + std::string(text), CONTEXT_CHARS));
    result.source_label = edition + (chosen.title.empty() ? "hasil carian" : chosen.title);
    // The query is appended directly, so root_url must not already carry one.
    result.source_url = std::string(root_url) + (chosen.page_id ? "?curid=" + *chosen.page_id : "");
    result.direct_answer = std::move(direct);
    return result;
}

} // namespace orva::encyclopedia
