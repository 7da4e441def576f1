/*
 * Runs a whole ORVACore through its question answering. _add_default_context first grounds an
 * office question in the default country, and _answer_question then gives a sum, a fixed fact with
 * its source, or the final reply when nothing earlier fits. The last test swaps the country
 * through a settings file to show that the fixed facts depend on that grounding.
 */
#include <gtest/gtest.h>

#include <string>

#include "orva/core/engine.hpp"
#include "orva/setup/environment.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

// Spelled out here and not taken from the core, so a change of wording there fails these tests.
const std::string FINAL_REPLY =
    "AI belum aktif. Sambungkan Google AI melalui pemboleh ubah GEMINI_API_KEY, atau pasang Ollama untuk mod lokal. "
    "Saya masih boleh mengawal fungsi PC yang dibenarkan. Taip \u2018bantuan\u2019 untuk senarai arahan. Rujuk "
    "README untuk langkah persediaan.";

// A core over an empty project root and a data root of its own.
class AnswerCascade : public testing::Test {
  protected:
    // Declared before the core, so the folder exists when the core is built and is removed only
    // after the core is gone.
    orva::test::TempDir dir{"orva-answer"};
    orva::ORVACore core{dir / "project", dir / "data", orva::service_addresses_from_environment()};
};

TEST_F(AnswerCascade, ArithmeticAnswersTheQuestionAsTyped) {
    // The inner step and the public entry must give the same text.
    EXPECT_EQ(core._answer_question("berapa 12 tambah 30?"), "Jawapannya ialah 42.");
    EXPECT_EQ(core.handle("berapa 12 tambah 30?"), "Jawapannya ialah 42.");
}

TEST_F(AnswerCascade, OfficeHolderQuestionIsGroundedAndAnsweredWithItsSource) {
    // The country goes in before the question mark, and a tail such as " ? ?" shrinks to a single
    // mark. A question that names another country, or no office, stays as it is.
    EXPECT_EQ(core._add_default_context("siapa perdana menteri ke-4?"), "siapa perdana menteri ke-4 Malaysia?");
    EXPECT_EQ(core._add_default_context("siapa perdana menteri ke-4 ? ?"), "siapa perdana menteri ke-4 Malaysia?");
    EXPECT_EQ(core._add_default_context("siapa perdana menteri jepun?"), "siapa perdana menteri jepun?");
    EXPECT_EQ(core._add_default_context("apa khabar?"), "apa khabar?");
    EXPECT_EQ(core._answer_question("siapa perdana menteri ke-4?"),
              "Tun Dr. Mahathir bin Mohamad ialah Perdana Menteri Malaysia ke-4.\n\nSumber: Pejabat Perdana Menteri "
              "Malaysia\n" +
                  std::string(orva::KnowledgeRetriever::FORMER_PM_URL));
}

TEST_F(AnswerCascade, GoldAnswerEndsWithATwoLineSourceAddress) {
    // Only the two ends are compared, which leaves the middle of the text free to change.
    const auto reply = core._answer_question("Apa itu XAU/USD?");
    EXPECT_TRUE(reply.starts_with("XAU/USD ialah sebut harga emas")) << reply;
    EXPECT_TRUE(reply.ends_with("sebelum berdagang.\n\nSumber: ISO 4217 dan CME Group\n"
                                "https://www.iso.org/iso-4217-currency-codes.html\nhttps://www.cmegroup.com/"))
        << reply;
}

TEST_F(AnswerCascade, AnythingElseGetsTheFinalReply) {
    EXPECT_EQ(core._answer_question("ceritakan tentang Melaka"), FINAL_REPLY);
    EXPECT_EQ(core._answer_question("siapa perdana menteri jepun?"), FINAL_REPLY);
}

TEST(AnswerCascadeSettings, DefaultCountryComesFromTheSettings) {
    struct Row {
        const char *setting; // the default_country value as JSON
        const char *grounded;
    };
    // The values are pasted in as raw JSON, so null can be tried beside strings. Empty, blank and
    // null add no country; "  Brunei " is trimmed first.
    for (const Row row :
         {Row{R"("")", "siapa perdana menteri ke-4?"}, Row{R"("   ")", "siapa perdana menteri ke-4?"},
          Row{"null", "siapa perdana menteri ke-4?"}, Row{R"("  Brunei ")", "siapa perdana menteri ke-4 Brunei?"}}) {
        orva::test::TempDir dir{"orva-country"};
        // The file is in place before the core is built over the same folder.
        orva::test::write_file(dir / "config" / "settings.json",
                               std::string(R"({"default_country": )") + row.setting + "}");
        orva::ORVACore core(dir.path(), std::nullopt, orva::service_addresses_from_environment());
        EXPECT_EQ(core._add_default_context("siapa perdana menteri ke-4?"), row.grounded) << row.setting;
        // Without "malaysia" in the grounded question, no fixed fact answers.
        EXPECT_EQ(core._answer_question("siapa perdana menteri ke-4?"), FINAL_REPLY);
    }
}

} // namespace
