#pragma once

#include <string>
#include <string_view>

// Plain text out of the HTML fragments that search services put in their snippets.
namespace orva::text {

// Removes every tag (each run of "<", at least one character other than ">", and ">").
std::string strip_tags(std::string_view html);

// Decodes character references: decimal and hexadecimal ones, and the named references that
// search snippets use (the markup characters, quotes, dashes, spaces and the Latin-1 letters).
// A reference it does not know stays as written, as does an invalid code point.
std::string unescape_html(std::string_view html);

// strip_tags, then unescape_html.
std::string html_to_text(std::string_view html);

} // namespace orva::text
