#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "orva/core/answering/answer.hpp"

namespace orva {

// What a reply is, so that a front end never has to guess it from the words.
enum class ReplyKind {
    answer,       // a question answered, small talk, help
    action,       // what the line's actions did
    confirmation, // an action waits for a typed confirmation
    refusal,      // nothing was done because a rule forbids it or nothing waited
    error,        // an action failed, or no model could answer
};
std::string_view reply_kind_key(ReplyKind kind);

// One reply as a front end shows it: the text exactly as stored and spoken, and what the
// front end would otherwise have to recover from it.
struct Reply {
    std::string text;
    ReplyKind kind = ReplyKind::answer;
    // The page or pages that grounded an answer.
    std::optional<Grounding> source = {};
    // The model that wrote the answer; none when no model did.
    Provider provider = Provider::none;
    // Paths the line's actions worked on, each written in the text exactly so.
    std::vector<std::string> paths = {};
    // Whether other paths in the text may be linked; the help text's example paths are not.
    bool other_paths_are_links = true;

    // Where only the words matter (showing, storing, speaking), a reply reads as its text.
    operator const std::string &() const { return text; }
    friend bool operator==(const Reply &reply, std::string_view text) { return reply.text == text; }
    friend std::ostream &operator<<(std::ostream &out, const Reply &reply) { return out << reply.text; }
};

} // namespace orva
