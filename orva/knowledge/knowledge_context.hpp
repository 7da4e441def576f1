#pragma once

#include <optional>
#include <string>

namespace orva {

// One retrieval result, never changed once made: context for a model, where it came from, and
// possibly an answer that can stand as the reply itself.
struct KnowledgeContext {
    std::string text;
    std::string source_label;
    std::string source_url; // one or more addresses, one per line
    std::optional<std::string> direct_answer;

    bool operator==(const KnowledgeContext &) const = default;
};

} // namespace orva
