/*
 * Splits folded text into the set of distinct words used to score search snippets; every byte
 * outside a-z and 0-9 separates words.
 */
#include "orva/knowledge/tokens.hpp"

namespace orva::knowledge {

bool is_token_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

std::set<std::string, std::less<>> word_tokens(std::string_view text, const std::set<std::string_view> &common) {
    std::set<std::string, std::less<>> tokens;
    for (std::size_t i = 0; i < text.size();) {
        if (!is_token_char(text[i])) {
            ++i;
            continue;
        }
        const auto start = i;
        while (i < text.size() && is_token_char(text[i]))
            ++i;
        const auto token = text.substr(start, i - start);
        // From "ke-10 harga emas" only "harga" and "emas" remain, because "ke" and "10" have just
        // two characters.
        if (token.size() > 2 && !common.contains(token))
            tokens.emplace(token);
    }
    return tokens;
}

} // namespace orva::knowledge
