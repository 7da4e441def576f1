/*
 * Checks the Regex wrapper with small patterns, each handed to search, match_start, full_match,
 * find_all, split or replace_all. A match comes back like an optional: presence is tested first,
 * then group 0 is read as the whole match and higher numbers as captures. The tests share no
 * state, so they can run in any order. A subject that is not UTF-8, or one that makes a pattern
 * backtrack without end, is expected to give no match, while a malformed pattern throws from the
 * constructor.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "orva/text/regex.hpp"

namespace {

using orva::text::Regex;
using orva::text::RegexFlags;

TEST(Regex, SearchStartAndFullMatchDifferInWhereTheMatchMayLie) {
    const Regex re(R"(buka\s+(\w+))");
    EXPECT_TRUE(re.search("tolong buka notepad"));
    // The match begins at offset 7, after "tolong ", so search finds it but an anchored start does
    // not.
    EXPECT_FALSE(re.match_start("tolong buka notepad"));
    ASSERT_TRUE(re.match_start("buka notepad sekarang"));
    EXPECT_EQ((*re.match_start("buka notepad sekarang"))[1], "notepad");
    EXPECT_FALSE(re.full_match("buka notepad sekarang"));
    EXPECT_TRUE(re.full_match("buka notepad"));
}

TEST(Regex, FullMatchBacktracksIntoAlternatives) {
    const Regex re("(?:terima kasih|tq)(?:\\s+(?:orva|jarvis))?");
    EXPECT_TRUE(re.full_match("terima kasih orva"));
    EXPECT_FALSE(re.full_match("terima kasih banyak"));
}

TEST(Regex, UnicodeClassesAndWordBoundaries) {
    const Regex word(R"(^[\w-]+\.[a-z]{2,})", RegexFlags::CaseInsensitive);
    // The ^ forces the class to cover everything before the dot, so é itself has to count as \w.
    EXPECT_TRUE(word.search("café.com"));
    EXPECT_TRUE(word.search("Nota.TXT"));
    const Regex boundary(R"(\bsial\b)");
    EXPECT_FALSE(boundary.search("sialan"));
    EXPECT_TRUE(boundary.search("apa sial ni"));
    const Regex digits(R"(\d+)");
    EXPECT_EQ((*digits.search("harga ٣٤ ringgit"))[0], "٣٤"); // Arabic-Indic digits are digits
}

TEST(Regex, CapturesThatDidNotTakePartAreAbsent) {
    const Regex re(R"(shutdown(?:.*?\b(\d+)\s*minit)?)");
    auto with = re.search("shutdown dalam 10 minit");
    ASSERT_TRUE(with);
    EXPECT_EQ(with->group(1), "10");
    auto without = re.search("shutdown 5");
    ASSERT_TRUE(without);
    // "shutdown 5" lacks "minit", so the optional part is skipped: group(1) tells this apart from
    // an empty capture, operator[] does not.
    EXPECT_FALSE(without->group(1));
    EXPECT_EQ((*without)[1], "");
}

TEST(Regex, LookAheadLazyAndBackReferences) {
    const Regex ahead(R"(\s+dan\s+(?=buka\b))");
    // The look-ahead checks "buka" without consuming it, which leaves it at the head of the second
    // piece.
    EXPECT_EQ(ahead.split("roti dan buka pintu").size(), 2u);
    EXPECT_EQ(ahead.split("roti dan mentega").size(), 1u);
    const Regex lazy(R"((.+?)\s+ke\s+(.+))");
    auto m = lazy.match_start("a ke b ke c");
    ASSERT_TRUE(m);
    EXPECT_EQ((*m)[1], "a");
    EXPECT_EQ((*m)[2], "b ke c");
    const Regex twice(R"((\w)\1)");
    EXPECT_TRUE(twice.search("hello"));
    EXPECT_FALSE(twice.search("helo"));
}

TEST(Regex, ReplaceAllAndSplit) {
    const Regex spaces(R"(\s+)");
    EXPECT_EQ(spaces.replace_all("a  b\t\nc", " "), "a b c");
    const Regex empty("x*");
    // x* matches empty at offsets 0, 1, 2 and 3, hence four dashes around three letters.
    EXPECT_EQ(empty.replace_all("abc", "-"), "-a-b-c-");
    EXPECT_EQ(empty.replace_all("é", "-"), "-é-"); // empty matches step over whole code points
    const Regex comma(",");
    const auto pieces = comma.split("a,,b");
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[1], "");
}

TEST(Regex, CaseInsensitiveAndLineModes) {
    const Regex ci("buka", RegexFlags::CaseInsensitive);
    EXPECT_TRUE(ci.match_start("BUKA notepad"));
    const Regex marker(R"(^[ \t]*[-*][ \t]+)", RegexFlags::Multiline);
    EXPECT_EQ(marker.replace_all("- satu\n* dua\nbiasa", ""), "satu\ndua\nbiasa");
}

TEST(Regex, RunawayPatternsAndInvalidInputSimplyDoNotMatch) {
    const Regex catastrophic(R"((a+)+$)");
    // The closing "!" makes $ fail after every way of dividing the 5000 letters between the two
    // nested repeats.
    const std::string subject = std::string(5000, 'a') + "!";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(catastrophic.search(subject));
    // Generous bound: without match limits this would not finish at all.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));

    const Regex any(".");
    EXPECT_FALSE(any.search("\xff\xfe"));
    EXPECT_TRUE(any.find_all("\xff").empty());
}

TEST(Regex, BadPatternIsAProgrammingError) {
    EXPECT_THROW(Regex("(unclosed"), std::logic_error);
}

} // namespace
