#pragma once

#include <optional>
#include <string_view>

#include "orva/knowledge/knowledge_context.hpp"

namespace orva::web_snippets {

// From an RSS document, the one item of the first five that best covers the question's words
// (the earlier on a tie), as "title: description" cut to 900 characters with its link. Absent
// when the XML is not well-formed, no item matches any word, or the best has no description or
// link.
std::optional<KnowledgeContext> best_snippet(std::string_view rss, std::string_view question);

} // namespace orva::web_snippets
