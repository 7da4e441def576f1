#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "orva/core/answering/provider.hpp"

namespace orva {

// The services an answer may ask, as the line's progress names them.
enum class AnswerSource { cloud, local_model, encyclopedia, web, translation };
// "cloud", "local_model", "encyclopedia", "web", "translation".
std::string_view source_key(AnswerSource source);

// Where an answer's facts came from, when one source grounded it.
struct Grounding {
    std::string label;
    std::string address; // one or more addresses, one per line

    bool operator==(const Grounding &) const = default;
};

// The answer to one question: its text exactly as shown, and what made it.
struct Answer {
    std::string text;
    // Which model wrote it; none for arithmetic, a fixed fact or a reply that no model gave.
    Provider provider = Provider::none;
    std::optional<Grounding> source = {};
    // No model could answer: the text says what failed.
    bool failed = false;
};

} // namespace orva
