/*
 * Checks the fixed answers that verified_fact returns for a few kinds of question: the gold
 * symbol, the four schools of law, and Malaysian prime ministers by number or nickname. A question
 * goes in as raw text, and the result is either empty or a fact with its text, direct answer,
 * source label and source address. The tests compare wording exactly and include near misses that
 * must give no fact. The last test checks the lookup tables that number the office holders.
 */
#include <gtest/gtest.h>

#include <string>

#include "orva/knowledge/knowledge_retriever.hpp"

namespace {

using orva::KnowledgeRetriever;

// Compared character for character with both the text and the direct answer, so a change of
// wording in the retriever has to be repeated here.
const std::string GOLD_TEXT =
    "XAU/USD ialah sebut harga emas berbanding dolar Amerika Syarikat. XAU merujuk kepada emas dan USD ialah dolar "
    "AS; angka pada carta biasanya dibaca sebagai jumlah USD bagi satu troy ounce emas. Jika XAU/USD naik, emas "
    "sedang mengukuh berbanding USD, dan jika ia turun, emas sedang melemah.\n\nPada platform dagangan, XAU/USD "
    "mungkin ditawarkan sebagai spot, CFD atau produk derivatif lain\u2014jadi membeli posisi tidak semestinya "
    "bermaksud memiliki emas fizikal. Leveraj boleh membesarkan keuntungan dan juga kerugian; semak spesifikasi "
    "kontrak broker sebelum berdagang.";

// The list numbers, line breaks and empty line are part of the comparison.
const std::string SCHOOLS_TEXT = "Empat mazhab fiqh utama dalam Islam Sunni ialah:\n"
                                 "1. Mazhab Hanafi \u2014 diasaskan oleh Imam Abu Hanifah.\n"
                                 "2. Mazhab Maliki \u2014 diasaskan oleh Imam Malik bin Anas.\n"
                                 "3. Mazhab Syafie \u2014 diasaskan oleh Imam Muhammad bin Idris al-Syafie.\n"
                                 "4. Mazhab Hanbali \u2014 diasaskan oleh Imam Ahmad bin Hanbal.\n"
                                 "\n"
                                 "Ini ialah mazhab fiqh atau kaedah memahami hukum, bukan empat agama atau empat "
                                 "aliran akidah yang berbeza.";

TEST(VerifiedFact, GoldSymbolInAnySpelling) {
    // The two codes may be split by a slash, a space, a hyphen or nothing, in either letter case
    // and with other words around them.
    for (const char *question : {"Apa itu XAU/USD?", "harga xau usd", "XAUUSD", "xau-usd naik?"}) {
        const auto fact = KnowledgeRetriever::verified_fact(question);
        // Stops the test on an empty result, since the lines below dereference it.
        ASSERT_TRUE(fact) << question;
        EXPECT_EQ(fact->text, GOLD_TEXT);
        EXPECT_EQ(fact->direct_answer, GOLD_TEXT);
        EXPECT_EQ(fact->source_label, "ISO 4217 dan CME Group");
        // Two addresses share one string, separated by a newline.
        EXPECT_EQ(fact->source_url, "https://www.iso.org/iso-4217-currency-codes.html\nhttps://www.cmegroup.com/");
    }
    // One half of the symbol is not enough.
    EXPECT_FALSE(KnowledgeRetriever::verified_fact("xau sahaja"));
}

TEST(VerifiedFact, FourSchoolsNeedTheNumberAsAWholeWord) {
    // The number may be a digit, a Malay word or an English word, and the letter case of "mazhab"
    // is ignored.
    for (const char *question : {"Apakah 4 mazhab dalam Islam?", "senaraikan empat mazhab", "the four MAZHAB"}) {
        const auto fact = KnowledgeRetriever::verified_fact(question);
        ASSERT_TRUE(fact) << question;
        EXPECT_EQ(fact->direct_answer, SCHOOLS_TEXT);
        EXPECT_EQ(fact->source_label, "Jabatan Mufti Wilayah Persekutuan");
        EXPECT_EQ(fact->source_url, "https://www.muftiwp.gov.my/");
    }
    // "40 mazhab" contains the digit 4, but not as a word of its own. The other two rows lack
    // either the number or the word "mazhab".
    for (const char *question : {"mazhab syafie", "40 mazhab", "empat imam"})
        EXPECT_FALSE(KnowledgeRetriever::verified_fact(question)) << question;
}

// The answer is a plain pointer so that a row can hold null for "no fact". In such a row
// tenth_source is not read.
struct OfficeCase {
    const char *question;
    const char *answer; // absent: no fact
    bool tenth_source;
};

// Has no state of its own; it gives the suite its parameter type.
class OfficeHolder : public testing::TestWithParam<OfficeCase> {};

TEST_P(OfficeHolder, ByOrdinal) {
    const auto &c = GetParam();
    const auto fact = KnowledgeRetriever::verified_fact(c.question);
    // Rows without an answer must leave here, because comparing a string with a null pointer below
    // is not allowed. The message reads the fact only when the check fails, which is when there is
    // one.
    if (!c.answer) {
        EXPECT_FALSE(fact) << c.question << " -> " << fact->text;
        return;
    }
    ASSERT_TRUE(fact) << c.question;
    EXPECT_EQ(fact->direct_answer, c.answer);
    EXPECT_EQ(fact->text, c.answer);
    EXPECT_EQ(fact->source_label, "Pejabat Perdana Menteri Malaysia");
    // The tenth holder is sourced from a different address than the earlier ones, under the same
    // label.
    EXPECT_EQ(fact->source_url, c.tenth_source ? KnowledgeRetriever::PMO_URL : KnowledgeRetriever::FORMER_PM_URL);
}

// The ordinal may be written "ke-4", "ke 1", "ke2" or as a word such as "ketujuh", and the country
// may follow it. "ke 10" must not be cut short to "ke 1", which would name the first holder.
// Offices 4 and 7 share a holder, so the number in the answer has to come from the question.
// Number 11, another country and a missing ordinal give no fact.
INSTANTIATE_TEST_SUITE_P(Table, OfficeHolder,
                         testing::Values(OfficeCase{"siapa perdana menteri malaysia ke-4",
                                                    "Tun Dr. Mahathir bin Mohamad ialah Perdana Menteri "
                                                    "Malaysia ke-4.",
                                                    false},
                                         OfficeCase{"perdana menteri malaysia yang ketujuh",
                                                    "Tun Dr. Mahathir bin Mohamad ialah Perdana Menteri Malaysia ke-7.",
                                                    false},
                                         OfficeCase{"Perdana Menteri Malaysia ke 1",
                                                    "Tunku Abdul Rahman Putra Al-Haj ialah Perdana Menteri Malaysia "
                                                    "ke-1.",
                                                    false},
                                         OfficeCase{"perdana menteri malaysia ke2",
                                                    "Tun Haji Abdul Razak bin Dato' Hussein ialah Perdana Menteri "
                                                    "Malaysia ke-2.",
                                                    false},
                                         OfficeCase{"siapa perdana menteri ke-8 malaysia?",
                                                    "Tan Sri Dato' Haji Muhyiddin bin Haji Mohd Yassin ialah "
                                                    "Perdana Menteri Malaysia ke-8.",
                                                    false},
                                         OfficeCase{"perdana menteri malaysia kesembilan",
                                                    "Dato' Sri Ismail Sabri bin Yaakob ialah Perdana Menteri "
                                                    "Malaysia ke-9.",
                                                    false},
                                         OfficeCase{"perdana menteri malaysia ke 10",
                                                    "Dato' Seri Anwar bin Ibrahim ialah Perdana Menteri Malaysia "
                                                    "ke-10.",
                                                    true},
                                         OfficeCase{"perdana menteri malaysia ke-11", nullptr, false},
                                         OfficeCase{"perdana menteri singapura ke-2", nullptr, false},
                                         OfficeCase{"perdana menteri malaysia", nullptr, false}));

TEST(VerifiedFact, TenthOfficeHolderAsPmx) {
    const std::string name = "Dato' Seri Anwar bin Ibrahim";
    // Two ways lead to this fact: the nickname in any letter case, or the name together with a
    // question about which number he is.
    for (const char *question :
         {"siapa PMX", "apa maksud pmx?", "anwar ibrahim perdana menteri ke berapa", "Anwar Ibrahim nombor berapa"}) {
        const auto fact = KnowledgeRetriever::verified_fact(question);
        ASSERT_TRUE(fact) << question;
        // Here the direct answer and the longer text differ, unlike in the gold and ordinal facts.
        EXPECT_EQ(fact->direct_answer, name + " ialah Perdana Menteri Malaysia ke-10, yang turut dirujuk sebagai PMX.");
        EXPECT_EQ(fact->text, "Pejabat Perdana Menteri Malaysia menyatakan bahawa " + name +
                                  " mengangkat sumpah sebagai Perdana Menteri Malaysia ke-10 pada 24 November 2022. "
                                  "Istilah PMX merujuk kepada Perdana Menteri Malaysia ke-10, iaitu Anwar Ibrahim.");
        EXPECT_EQ(fact->source_url, KnowledgeRetriever::PMO_URL);
    }
    // The name alone does not ask for the number, so there is no fact.
    EXPECT_FALSE(KnowledgeRetriever::verified_fact("siapa anwar ibrahim"));
}

TEST(VerifiedFact, OfficeHoldersTable) {
    ASSERT_EQ(KnowledgeRetriever::MALAYSIA_PRIME_MINISTERS.size(), 10u);
    // The keys are office numbers, not positions counted from zero: the fourth and seventh offices
    // had the same holder.
    EXPECT_EQ(KnowledgeRetriever::MALAYSIA_PRIME_MINISTERS.at(4), KnowledgeRetriever::MALAYSIA_PRIME_MINISTERS.at(7));
    ASSERT_EQ(KnowledgeRetriever::ORDINALS.size(), 10u);
    // Entry i carries the number i + 1, so index 0 holds 1 and index 9 holds 10. The size is
    // asserted first, as the loop indexes without a bounds check.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(KnowledgeRetriever::ORDINALS[static_cast<std::size_t>(i)].second, i + 1);
}

} // namespace
