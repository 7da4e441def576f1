#include "orva/speech/clean_for_speech.hpp"

#include <algorithm>

#include "orva/text/regex.hpp"
#include "orva/text/utf8.hpp"

namespace orva {
namespace {

using text::Regex;
using text::RegexFlags;

// Several patterns below are written so that no input makes them backtrack over the same text
// twice: possessive runs, and a look-behind that lets a whitespace run be tried only from its
// first character. Each matches exactly what the plain form of the rule matches.

// A line feed, optional whitespace, "Sumber", optional whitespace, ":". The match is tried from
// the start of the whitespace run that holds the line feed; group 1 is that run's first line
// feed, where the footer begins.
const Regex &source_footer() {
    static const Regex re(R"((?<!\s)[^\S\n]*+(\n)\s*+Sumber\s*+:)", RegexFlags::CaseInsensitive);
    return re;
}

const Regex &web_address() {
    static const Regex re(R"(https?://\S+)");
    return re;
}

const Regex &code_span() {
    static const Regex re(R"(`{1,3}([^`]*+)`{1,3})");
    return re;
}

// "[text](target)". Once the text's closing bracket is reached, no bracket before it can start
// a link either, and once the target runs to the end without ")", nothing later can: (*SKIP)
// resumes the search from there instead of retrying every "[" on the way.
const Regex &markdown_link() {
    static const Regex re(R"(\[([^]]++)(*SKIP)]\([^)]*+(*SKIP)\))");
    return re;
}

const Regex &list_marker() {
    static const Regex re("(*LF)^\\s{0,3}(?:[-*\u2022]|\\d++[.)])\\s+", RegexFlags::Multiline);
    return re;
}

const Regex &markup_character() {
    static const Regex re(R"([*_#>|])");
    return re;
}

const Regex &gold_symbol() {
    static const Regex re(R"(\bXAUUSD\b)", RegexFlags::CaseInsensitive);
    return re;
}

// Runs of spaces and tabs; a lone space is already what the rule makes of it, so it is skipped.
const Regex &horizontal_space() {
    static const Regex re(R"([ \t]{2,}|\t)");
    return re;
}

// A whole whitespace run that holds at least one line feed.
const Regex &line_break() {
    static const Regex re(R"((?<!\s)[^\S\n]*+\n\s*+)");
    return re;
}

const Regex &repeated_periods() {
    static const Regex re(R"(\.{2,})");
    return re;
}

std::string first_group(const Regex &re, std::string_view text) {
    return re.replace_all(text, [](const text::Match &m) { return std::string(m[1]); });
}

} // namespace

std::string cap_for_speech(std::string cleaned, std::size_t max_chars) {
    if (text::length(cleaned) <= max_chars)
        return cleaned;
    std::string_view cut = text::prefix(cleaned, max_chars);
    std::size_t boundary = std::string_view::npos;
    for (std::string_view mark : {". ", "? ", "! "}) {
        const auto at = cut.rfind(mark);
        if (at != std::string_view::npos && (boundary == std::string_view::npos || at > boundary))
            boundary = at;
    }
    const auto threshold = static_cast<std::size_t>(static_cast<double>(max_chars) * 0.4);
    if (boundary != std::string_view::npos && text::length(cut.substr(0, boundary)) >= threshold)
        cut = cut.substr(0, boundary + 1);
    cut = cut.substr(0, cut.find_last_not_of(" ,;:-") + 1); // npos + 1 == 0: nothing is left
    std::string result(cut);
    if (result.empty() || (result.back() != '.' && result.back() != '?' && result.back() != '!'))
        result += '.';
    return result;
}

std::string clean_for_speech(std::string_view input, std::size_t max_chars) {
    std::string text = text::decode_lossy(input);

    if (const auto footer = source_footer().search(text))
        text.resize(footer->start(1));
    text = web_address().replace_all(text, "");
    text = first_group(code_span(), text);
    text = first_group(markdown_link(), text);
    text = list_marker().replace_all(text, "");
    text = markup_character().replace_all(text, " ");
    text = gold_symbol().replace_all(text, "X A U U S D");
    text = horizontal_space().replace_all(text, " ");
    text = line_break().replace_all(text, ". ");
    text = repeated_periods().replace_all(text, ".");
    text = std::string(text::trim_chars(text, " ."));

    return cap_for_speech(std::move(text), max_chars);
}

} // namespace orva
