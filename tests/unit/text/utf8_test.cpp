/*
 * Checks the UTF-8 helpers and the number writer by comparing results with literal strings.
 * Lengths and offsets are in code points, not bytes, and bytes that do not form valid UTF-8 turn
 * into U+FFFD while the text around them stays. The number test swaps the global locale for its
 * duration, the one piece of state here that outlives a call.
 */
#include <gtest/gtest.h>

#include <locale>

#include "orva/text/numbers.hpp"
#include "orva/text/utf8.hpp"

namespace {

namespace text = orva::text;

TEST(Utf8, LengthAndCutsCountCodePoints) {
    EXPECT_EQ(text::length("Straße"), 6u);
    EXPECT_EQ(text::length("😀a"), 2u);
    EXPECT_EQ(text::prefix("Straße", 5), "Straß");
    EXPECT_EQ(text::prefix("ab", 10), "ab");
    // Start and count are both code points: from index 1, two of them are "ğb", four bytes in
    // UTF-8.
    EXPECT_EQ(text::substr("ağbç", 1, 2), "ğb");
    EXPECT_EQ(text::substr("ağbç", 3), "ç");
    EXPECT_EQ(text::substr("ab", 5), "");
}

TEST(Utf8, InvalidBytesAreReplacedValidTextUnchanged) {
    struct Case {
        std::string in, out;
    };
    const std::string r = "\xEF\xBF\xBD";
    const Case cases[] = {
        {"biasa", "biasa"},
        {"caf\xc3\xa9", "café"},
        {"a\xffz", "a" + r + "z"},
        {"\xc3", r},                 // cut sequence
        {"\xc0\xaf", r + r},         // overlong
        {"\xed\xa0\x80", r + r + r}, // surrogate
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(text::decode_lossy(c.in), c.out) << c.in;
        EXPECT_TRUE(text::is_valid_utf8(text::decode_lossy(c.in)));
    }
}

TEST(Utf8, TrimsUnicodeWhitespaceAndGivenCharacters) {
    EXPECT_EQ(text::trim("\u00a0\u3000 hai \t\n"), "hai");
    EXPECT_EQ(text::trim("   "), "");
    EXPECT_EQ(text::trim_chars("..hai orva!?", " .!?"), "hai orva");
    EXPECT_EQ(text::trim_chars("«petikan»", "«»"), "petikan");
    EXPECT_EQ(text::trim_left_chars(", : - buka", " ,:-"), "buka");
}

TEST(Utf8, FoldIsFullUnicodeCaseFolding) {
    EXPECT_EQ(text::fold("STATUS SISTEM"), "status sistem");
    EXPECT_EQ(text::fold("Straße"), "strasse");
    // Folding ignores position, so the last sigma becomes σ as well, where lower-casing a word
    // would give ς.
    EXPECT_EQ(text::fold("ΣΊΣΥΦΟΣ"), "σίσυφοσ");
    EXPECT_EQ(text::fold("İ"), "i\u0307");
    EXPECT_EQ(text::fold("A\xff\xc3\x89"), "a\uFFFD\u00e9"); // invalid bytes never lose the rest
}

} // namespace

namespace {

// A Qt program runs under the user's locale; in a comma-decimal one printf would write "12,3".
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

TEST(OneDecimal, WritesAPointWhateverTheLocale) {
    // The locale takes ownership of the facet and deletes it with its last copy, so there is no
    // delete here.
    const std::locale before = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    const std::pair<double, const char *> cases[] = {
        {0.0, "0.0"}, {1.5, "1.5"}, {12.34, "12.3"}, {1024.0, "1024.0"}, {123456.78, "123456.8"}, {0.05, "0.1"},
    };
    for (const auto &[value, expected] : cases)
        EXPECT_EQ(orva::text::one_decimal(value), expected) << value;
    // The locale is global to the process; left in place it would reach the tests that run after
    // this one.
    std::locale::global(before);
}

} // namespace
