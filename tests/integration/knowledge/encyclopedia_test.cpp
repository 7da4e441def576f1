/*
 * Checks how KnowledgeRetriever turns a question into a short context, with two local servers in
 * place of the English and the Malay Wikipedia. wikipedia_lookup is told the edition and makes two
 * requests in a row: a search, then the introduction of the article it chose. lookup adds fixed
 * facts, a filter for what is no question, and a memory that runs on a manual clock, so an hour
 * passes without waiting. Tests change the articles or the fault between calls and count the
 * recorded requests to tell a remembered answer from a new one.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "orva/knowledge/knowledge_retriever.hpp"
#include "tests/support/manual_clock.hpp"
#include "tests/support/wikipedia_fake.hpp"

namespace {

using namespace std::chrono_literals;
using orva::KnowledgeContext;
using orva::test::Fault;
using orva::test::WikipediaFake;

// Three sentences, as many as the second request asks for with exsentences=3. The first one is
// what direct_answer should hold.
const std::string PHOTOSYNTHESIS_INTRO =
    "Photosynthesis is a process used by plants to convert light into chemical energy. It happens in "
    "chloroplasts. Oxygen is released.";

class Encyclopedia : public testing::Test {
  protected:
    WikipediaFake en{"en"};
    WikipediaFake ms{"ms"};
    orva::test::ManualClock clock;
    // Declared last because it needs the origins and the clock above. The addresses are the
    // English edition, the Malay one, the web search and the translator, in that order; the last
    // two name a local port that no fake of this test serves.
    orva::KnowledgeRetriever knowledge{{en.origin(), ms.origin(), "http://127.0.0.1:9", "http://127.0.0.1:9"}, clock};

    void SetUp() override {
        // The film comes first on purpose: taking the top hit unseen would fail the tests. An
        // entry is a title, a snippet in HTML, a page id and an introduction.
        en.articles({{"Photosynthesis (film)", "A <b>film</b> about plants", 11, ""},
                     {"Photosynthesis", "<span class=\"searchmatch\">Photosynthesis</span> is how plants &amp; algae",
                      24544, PHOTOSYNTHESIS_INTRO}});
    }
};

TEST_F(Encyclopedia, SearchesThenFetchesTheIntroductionOfTheChosenArticle) {
    const auto found = knowledge.wikipedia_lookup("Briefly explain photosynthesis?", "en", 3s);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, (KnowledgeContext{"Photosynthesis: " + PHOTOSYNTHESIS_INTRO,
                                        "Wikipedia English \u2014 Photosynthesis", en.origin() + "/?curid=24544",
                                        "Photosynthesis is a process used by plants to convert light into chemical "
                                        "energy."}));

    const auto seen = en.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(ms.requests().empty());
    for (const auto &request : seen)
        EXPECT_EQ(request.headers.at("user-agent"), "ORVA-AI/0.1 (local desktop assistant)");
    // The search gets the bare subject in lower case, without "Briefly explain" and the question
    // mark. The Malay question in the next test keeps all its words and is only lowercased.
    EXPECT_EQ(orva::test::request_line(seen[0]),
              "GET /w/api.php?action=query&list=search&srsearch=photosynthesis&format=json&utf8=1&srlimit=5");
    EXPECT_EQ(orva::test::request_line(seen[1]), "GET /w/api.php?action=query&prop=extracts&pageids=24544&exintro=1&"
                                                 "explaintext=1&exsentences=3&format=json");
}

TEST_F(Encyclopedia, EditionIsMalayOrEnglish) {
    ms.articles({{"Melaka", "Negeri <b>Melaka</b>", std::nullopt, ""}});
    const auto found = knowledge.wikipedia_lookup("Ceritakan tentang negeri Melaka", "ms", 3s);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->source_label, "Wikipedia Bahasa Melayu \u2014 Melaka");
    // No page id: no introduction to ask for, and the edition's root as the address.
    EXPECT_EQ(found->source_url, ms.origin() + "/");
    EXPECT_EQ(found->text, "Melaka: Negeri Melaka");
    ASSERT_EQ(ms.requests().size(), 1u);
    EXPECT_EQ(ms.requests()[0].query_keys,
              (std::vector<std::string>{"action", "list", "srsearch", "format", "utf8", "srlimit"}));
    EXPECT_EQ(ms.requests()[0].params.find("srsearch")->second, "ceritakan tentang negeri melaka");

    // An edition other than these two falls back to English. The two requests there, search and
    // introduction, show where it went.
    EXPECT_TRUE(knowledge.wikipedia_lookup("What is photosynthesis", "fr", 3s));
    EXPECT_EQ(en.requests().size(), 2u);
}

TEST_F(Encyclopedia, DirectAnswerOnlyWhenTheTitleIsTheThingAsked) {
    EXPECT_TRUE(knowledge.wikipedia_lookup("What is photosynthesis?", "en", 3s)->direct_answer);
    // The only article is still found, but its title names something narrower than the question,
    // so the context comes without a direct answer.
    en.articles({{"Photosynthesis in plants", "photosynthesis", 7, PHOTOSYNTHESIS_INTRO}});
    EXPECT_FALSE(knowledge.wikipedia_lookup("What is photosynthesis?", "en", 3s)->direct_answer);
}

TEST_F(Encyclopedia, FailedIntroductionLeavesTheCleanSnippet) {
    // Only the second request fails. The search has already succeeded, so its snippet takes the
    // place of the introduction, with tags removed and entities decoded.
    en.extract_status(500);
    const auto found = knowledge.wikipedia_lookup("photosynthesis", "en", 3s);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->text, "Photosynthesis: Photosynthesis is how plants & algae");
    EXPECT_EQ(found->source_url, en.origin() + "/?curid=24544");
    en.extract_status(200);
    en.articles({{"Photosynthesis", "photosynthesis", 24544, ""}}); // the page has no extract
    EXPECT_EQ(knowledge.wikipedia_lookup("photosynthesis", "en", 3s)->text, "Photosynthesis: photosynthesis");
}

TEST_F(Encyclopedia, LongIntroductionIsCutTo2200Characters) {
    // The limit covers the whole text: "Photosynthesis: " takes 16 characters, which leaves room
    // for 2184 of the 5000.
    en.articles({{"Photosynthesis", "photosynthesis", 1, std::string(5000, 'x')}});
    EXPECT_EQ(knowledge.wikipedia_lookup("photosynthesis", "en", 3s)->text.size(), 2200u);
}

TEST_F(Encyclopedia, NothingFoundIsAbsent) {
    en.articles({});
    EXPECT_FALSE(knowledge.wikipedia_lookup("photosynthesis", "en", 3s));
    // One entry has an empty snippet, the other a title and a snippet made of tags alone. The
    // introductions they carry do not rescue them.
    en.articles({{"Kosong", "", 1, "ada"}, {"<b></b>", "<b></b>", 2, "ada"}});
    EXPECT_FALSE(knowledge.wikipedia_lookup("photosynthesis", "en", 3s));
    // Valid JSON without any query member, as opposed to an empty list of results.
    en.server().serve("/w/api.php", R"({"batchcomplete":""})", 200, "application/json");
    EXPECT_FALSE(knowledge.wikipedia_lookup("photosynthesis", "en", 3s));
}

class EncyclopediaFailure : public Encyclopedia, public testing::WithParamInterface<orva::test::FailureCase> {};

// Whatever the fault, the caller gets an absent value and no exception, so there is no message to
// check as there is for the Google AI client.
TEST_P(EncyclopediaFailure, IsAbsentWithinTheLimit) {
    en.misbehave(GetParam().fault, GetParam().status);
    EXPECT_LT(orva::test::time_of([&] { EXPECT_FALSE(knowledge.wikipedia_lookup("photosynthesis", "en", 700ms)); }),
              700ms + orva::test::MARGIN);
}

INSTANTIATE_TEST_SUITE_P(EveryFault, EncyclopediaFailure, testing::ValuesIn(orva::test::every_fault()),
                         orva::test::FaultName());

TEST_F(Encyclopedia, OddBytesAndHugeRepliesStillGiveABoundedContext) {
    en.misbehave(Fault::NonUtf8);
    EXPECT_EQ(knowledge.wikipedia_lookup("melaka", "en", 3s)->text, "Melaka: caf\uFFFD \uFFFD\uFFFD ok");
    // However much arrives, the usual cut applies; the longer limit gives the large body time to
    // come in.
    en.misbehave(Fault::Huge);
    EXPECT_EQ(knowledge.wikipedia_lookup("melaka", "en", 20s)->text.size(), 2200u);
}

TEST_F(Encyclopedia, LookupRemembersAnswersForAnHourOnTheClock) {
    ms.articles({{"Parameswara", "pengasas <b>Melaka</b>", 5, "Parameswara ialah pengasas Kesultanan Melaka."}});
    // lookup is given no edition and picks one itself; this Malay question goes to the Malay fake.
    const auto first = knowledge.lookup("Siapa pengasas Melaka?", 3s);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->source_label, "Wikipedia Bahasa Melayu \u2014 Parameswara");
    // Counts searches only, since a lookup may also fetch an introduction and that request would
    // blur the count.
    const auto searches = [&] {
        const auto seen = ms.requests();
        return std::count_if(seen.begin(), seen.end(),
                             [](const auto &r) { return r.query.find("list=search") != std::string::npos; });
    };
    EXPECT_EQ(searches(), 1);

    // One second short of an hour the answer still comes from memory, whatever the capitals and
    // outer spaces of the question. One second more makes 3600 and the entry has expired, so a
    // second search goes out.
    clock.advance(3599s);
    EXPECT_EQ(knowledge.lookup("  SIAPA pengasas Melaka?  ", 3s), first);
    EXPECT_EQ(searches(), 1);
    clock.advance(1s);
    EXPECT_EQ(knowledge.lookup("Siapa pengasas Melaka?", 3s), first);
    EXPECT_EQ(searches(), 2);

    // Nothing found is remembered too.
    ms.articles({});
    // A new question, so the entry above cannot answer it. Two calls add a single search, from 2
    // to 3.
    EXPECT_FALSE(knowledge.lookup("Apakah nama sungai di Melaka?", 3s));
    EXPECT_FALSE(knowledge.lookup("Apakah nama sungai di Melaka?", 3s));
    EXPECT_EQ(searches(), 3);
}

TEST_F(Encyclopedia, LookupAnswersFixedFactsAndSkipsNonQuestionsWithoutARequest) {
    // This question is answered with no search at the Malay fake. The command further down is no
    // question, so it yields nothing and sends nothing there either.
    const auto fact = knowledge.lookup("Siapa perdana menteri Malaysia ke-4?", 3s);
    ASSERT_TRUE(fact);
    EXPECT_EQ(fact->source_label, "Pejabat Perdana Menteri Malaysia");
    EXPECT_FALSE(knowledge.lookup("buka notepad", 3s));
    EXPECT_TRUE(ms.requests().empty());
}

} // namespace
