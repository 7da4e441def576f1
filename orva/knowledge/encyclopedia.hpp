#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "orva/knowledge/knowledge_context.hpp"

// The pure steps of the encyclopedia lookup: what to search for, which result to take, and
// what to hand the model.
namespace orva::encyclopedia {

// Case-folded, every run of characters other than a-z, 0-9 and space made one space, trimmed.
std::string normalise(std::string_view text);
// The thing asked about: the normalised question without a leading "what is the"-style opening
// or "briefly"/"in brief".
std::string answer_phrase(std::string_view normalised_question);
// Distinct runs of a-z and 0-9 longer than two characters, without the common question words.
std::set<std::string, std::less<>> query_tokens(std::string_view phrase);

struct SearchResult {
    std::string title;
    std::string snippet; // HTML fragment
    std::optional<std::string> page_id;
};

struct Choice {
    std::size_t index = 0;
    int score = 0;
    std::string text; // the snippet without tags and character references
};

// The best of the first eight results: early results, query words in the title and text and
// the whole phrase count for a result, an entertainment article nobody asked for counts heavily
// against it; the earliest wins a tie. Absent when every snippet is empty.
std::optional<Choice> choose(const std::vector<SearchResult> &results, std::string_view phrase);

// The first sentence of `text` when the article's title is exactly the phrase and the
// sentence is 20 to 600 characters long.
std::optional<std::string> direct_answer(std::string_view title, std::string_view phrase, std::string_view text);

// The context for the model: "title: text" cut to 2200 characters, labelled with the edition,
// linked to the page (or the edition's root when there is no page id).
KnowledgeContext context(std::string_view language, std::string_view root_url, const SearchResult &chosen,
                         std::string_view text, std::optional<std::string> direct);

} // namespace orva::encyclopedia
