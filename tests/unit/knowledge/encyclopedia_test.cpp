/*
 * Covers the text side of an encyclopedia lookup: reducing a question to a search phrase, scoring
 * search results against it, and lifting a one-sentence answer from the chosen article. The
 * functions work on plain strings and result lists, so the tests need no network. Scores are
 * compared as exact numbers, which means a change to any weight involved shows up here.
 */
#include "orva/knowledge/encyclopedia.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace wiki = orva::encyclopedia;
using Result = wiki::SearchResult;

// Normalises first, so the tables can hold questions as a user would type them.
std::string phrase_of(const std::string &question) {
    return wiki::answer_phrase(wiki::normalise(question));
}

TEST(Encyclopedia, SearchPhraseIsTheThingAskedAbout) {
    // Lead-ins, a leading "the" and a closing "in brief" are removed. Malay question words stay in
    // the phrase, and an accented letter becomes a gap, which splits "crème" into "cr me".
    const std::vector<std::pair<std::string, std::string>> cases{
        {"Who is the Prime Minister of Japan?", "prime minister of japan"},
        {"Briefly explain photosynthesis", "photosynthesis"},
        {"Describe the Eiffel Tower in brief", "eiffel tower"},
        {"what   were the causes of WW2???", "causes of ww2"},
        {"Siapakah pengasas Melaka?", "siapakah pengasas melaka"},
        {"Café  crème", "caf cr me"},
        {"???", ""},
    };
    for (const auto &[question, phrase] : cases)
        EXPECT_EQ(phrase_of(question), phrase) << question;
    EXPECT_TRUE(wiki::query_tokens("").empty());
    // Tokens form a set, so their order and repeats in the question do not matter. "ai" is dropped
    // along with the common words, but "one" is kept.
    EXPECT_EQ(wiki::query_tokens("who is the king of the one ai"), (std::set<std::string, std::less<>>{"king", "one"}));
}

TEST(Encyclopedia, EarlierResultsWinEqualMatches) {
    std::vector<Result> results;
    // The five results match equally well, so their place in the list decides.
    for (const char *title : {"Melaka A", "Melaka B", "Melaka C", "Melaka D", "Melaka E"})
        results.push_back({title, "negeri melaka", std::nullopt});
    const auto choice = wiki::choose(results, "melaka");
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->index, 0u);
    // 100, plus the token in text and title, plus the phrase.
    EXPECT_EQ(choice->score, 105);
}

TEST(Encyclopedia, EntertainmentCostsAHundredUnlessAskedFor) {
    const std::vector<Result> results{{"Titanic (1997 film)", "a drama film about titanic", std::nullopt},
                                      {"Titanic", "the ship titanic", std::nullopt}};
    // The film comes first in the list yet loses to the ship, since the penalty outweighs its
    // better place.
    EXPECT_EQ(wiki::choose(results, "titanic")->index, 1u);
    EXPECT_EQ(wiki::choose(results, "titanic film")->index, 0u);
    // "series" appears in neither result, so an entertainment word in the question lifts the
    // penalty without having to match the title.
    EXPECT_EQ(wiki::choose(results, "titanic series")->index, 0u);
}

TEST(Encyclopedia, EmptySnippetIsSkippedAndTheNextKeepsItsPlace) {
    const std::vector<Result> results{{"Kosong", "<span></span>", std::nullopt},
                                      {"Lain", "tiada kaitan &amp; lain", std::nullopt}};
    const auto choice = wiki::choose(results, "melaka");
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->index, 1u);
    // Nothing matches here, so this is the bare score for second place, five below the 100 that
    // first place starts from. Renumbering after the skipped result would give 100.
    EXPECT_EQ(choice->score, 95);
    EXPECT_EQ(choice->text, "tiada kaitan & lain");
}

TEST(Encyclopedia, DirectAnswerIsAFirstSentenceOf20To600Characters) {
    const std::string sentence19 = "Ia ialah satu bend.";
    const std::string sentence20 = "Ia ialah satu benda.";
    ASSERT_EQ(sentence19.size(), 19u);
    const std::string sentence601 = std::string(600, 'a') + ".";
    struct Case {
        std::string title, text;
        std::optional<std::string> answer;
    };
    // The 600 letters without a full stop pass as one sentence, while 601 characters fail. The
    // title must equal the phrase after normalising: "Photo-synthesis!" becomes two words and
    // misses "photosynthesis", and a longer title misses as well.
    const std::vector<Case> cases{
        {"Photosynthesis", sentence20 + " Kedua.", sentence20},
        {"Photosynthesis", sentence19 + " Kedua.", std::nullopt},
        {"Photosynthesis", sentence601 + " Kedua.", std::nullopt},
        {"Photosynthesis", std::string(600, 'b'), std::string(600, 'b')},
        {"Photosynthesis", "  Is it so?\nYes, it is, very much so.  ", std::nullopt}, // "Is it so?" is too short
        {"Photo-synthesis!", "Versi 2.0 ialah yang terkini! Lagi.", std::nullopt},
        {"Photosynthesis in plants", sentence20, std::nullopt},
        {"", sentence20, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(wiki::direct_answer(c.title, "photosynthesis", c.text), c.answer) << c.title << " | " << c.text;
    // With the phrase in two words the same title matches. The dot inside "2.0" does not end the
    // sentence; the exclamation mark followed by a space does.
    EXPECT_EQ(wiki::direct_answer("Photo-synthesis!", "photo synthesis", "Versi 2.0 ialah yang terkini! Lagi."),
              "Versi 2.0 ialah yang terkini!");
}

} // namespace
