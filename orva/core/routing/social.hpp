#pragma once

#include <optional>
#include <string>
#include <string_view>

// The conversational replies and the help text: pure functions of the text, shared by the
// router's first rows and the engine.
namespace orva {

// A greeting's reply, for folded text that only greets ("hai", "hello orva").
std::optional<std::string> greeting_reply(std::string_view test_text);
// A reply to small talk, thanks or frustration; absent for anything else.
std::optional<std::string> conversation_reply(std::string_view text);
// The list of commands.
std::string help_text();

// The reply to a line that holds only a wake word, or only separators.
inline constexpr const char *AWAITING_COMMAND = "Ya, sila beri arahan.";

} // namespace orva
