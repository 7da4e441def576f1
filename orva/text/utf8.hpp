#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8 helpers. Lengths and cuts count Unicode code points, as the product's messages do.
namespace orva::text {

// The text with every invalid byte sequence replaced by U+FFFD; valid text comes back unchanged.
std::string decode_lossy(std::string_view bytes);
bool is_valid_utf8(std::string_view bytes);

// Number of code points in valid UTF-8 text.
std::size_t length(std::string_view text);
// The first `count` code points (all of the text when it is shorter).
std::string_view prefix(std::string_view text, std::size_t count);
// Code points [start, start + count).
std::string_view substr(std::string_view text, std::size_t start, std::size_t count = std::string_view::npos);

std::string encode(char32_t code_point);
std::u32string to_u32(std::string_view text);
std::string from_u32(std::u32string_view text);

bool is_unicode_space(char32_t c);
// Removes Unicode whitespace from both ends.
std::string_view trim(std::string_view text);
// Removes every code point that occurs in `chars` from both ends.
std::string_view trim_chars(std::string_view text, std::string_view chars);
std::string_view trim_left_chars(std::string_view text, std::string_view chars);

bool starts_with(std::string_view text, std::string_view head);
bool contains(std::string_view text, std::string_view part);

// Full Unicode case folding (ICU), e.g. "Straße" -> "strasse".
std::string fold(std::string_view text);
// Each word's first cased letter in title case and the rest in lower case ("kUALA lumpur" ->
// "Kuala Lumpur").
std::string title_case(std::string_view text);

} // namespace orva::text
