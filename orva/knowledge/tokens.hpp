#pragma once

#include <set>
#include <string>
#include <string_view>

namespace orva::knowledge {

bool is_token_char(char c); // a-z or 0-9

// The distinct runs of a-z and 0-9 in (already folded) `text` that are longer than two
// characters and not among `common`.
std::set<std::string, std::less<>> word_tokens(std::string_view text, const std::set<std::string_view> &common);

} // namespace orva::knowledge
