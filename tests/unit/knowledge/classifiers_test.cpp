/*
 * Runs two yes-or-no question classifiers of KnowledgeRetriever over tables of sample questions.
 * The rows are chosen in near pairs, so a looser or stricter match flips at least one of them.
 * Both classifiers are called as static functions and need no retriever object.
 */
#include <gtest/gtest.h>

#include "orva/knowledge/knowledge_retriever.hpp"

namespace {

using orva::KnowledgeRetriever;

// One row for either suite; the question is also printed on failure.
struct Classified {
    const char *question;
    bool expected;
};

class NeedsLiveWeb : public testing::TestWithParam<Classified> {};
TEST_P(NeedsLiveWeb, WholeWordsOnly) {
    EXPECT_EQ(KnowledgeRetriever::needs_live_web(GetParam().question), GetParam().expected) << GetParam().question;
}
// "hargai" contains "harga" but is a different word, so it must not match. "terbaru" alone is not
// enough, while "versi terbaru python" is. Capitals make no difference.
INSTANTIATE_TEST_SUITE_P(Table, NeedsLiveWeb,
                         testing::Values(Classified{"harga emas hari ini", true}, Classified{"cuaca esok", true},
                                         Classified{"sejarah Melaka", false}, Classified{"terbaru", false},
                                         Classified{"versi terbaru python", true},
                                         Classified{"Skor perlawanan semalam", true},
                                         Classified{"hargai jasa guru", false},
                                         Classified{"What is the CURRENT price?", true}));

class LooksFactual : public testing::TestWithParam<Classified> {};
TEST_P(LooksFactual, QuestionWordAtTheStartOrAQuestionMark) {
    EXPECT_EQ(KnowledgeRetriever::looks_factual(GetParam().question), GetParam().expected) << GetParam().question;
}
// "island" starts with the letters of "is" and must not count. Leading spaces are ignored, "di
// mana" needs its space, and a question word at the end without a question mark does not qualify.
INSTANTIATE_TEST_SUITE_P(Table, LooksFactual,
                         testing::Values(Classified{"Siapakah pengasas Melaka", true}, Classified{"island", false},
                                         Classified{"listen to this", false}, Classified{"tolong cari fail", false},
                                         Classified{"boleh saya tahu?", true}, Classified{"  Apa itu DNA", true},
                                         Classified{"di mana Kuching", true}, Classified{"dimana Kuching", false},
                                         Classified{"Is it raining", true}, Classified{"saya tanya siapa", false}));

} // namespace
