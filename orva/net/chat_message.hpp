#pragma once

#include <string>

namespace orva {

// One turn of a conversation as the language models take it: "system", "user" or "assistant",
// and what was said.
struct ChatMessage {
    std::string role;
    std::string content;

    bool operator==(const ChatMessage &) const = default;
};

} // namespace orva
