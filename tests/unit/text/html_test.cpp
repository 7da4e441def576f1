#include "orva/text/html.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Html, TagsGoAndCharacterReferencesAreDecoded) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {R"(<span class="searchmatch">Melaka</span> &amp; Johor)", "Melaka & Johor"},
        {"&lt;b&gt; stays text", "<b> stays text"},
        {"&quot;a&quot; &#39;b&#x27; &apos;c&apos;", "\"a\" 'b' 'c'"},
        {"caf&eacute; &mdash; 5&nbsp;km &hellip;", "caf\u00e9 \u2014 5\u00a0km \u2026"},
        {"&#128512; &#x1F600;", "\U0001F600 \U0001F600"},
        {"&#0; &#xD800; &#99999999;", "\uFFFD \uFFFD \uFFFD"},
        {"AT&T &unknown; & &#; &amp", "AT&T &unknown; & &#; &amp"},
        {"a < b > c", "a  c"}, // anything between angle brackets counts as a tag
        {"<>", "<>"},
    };
    for (const auto &[html, plain] : cases)
        EXPECT_EQ(orva::text::html_to_text(html), plain) << html;
    // Decoding comes after tag removal: an escaped tag survives as text.
    EXPECT_EQ(orva::text::html_to_text("&lt;i&gt;x&lt;/i&gt;"), "<i>x</i>");
}

} // namespace
