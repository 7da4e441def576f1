/*
 * Checks how KnowledgeRetriever answers from a web search whose results arrive as an RSS feed,
 * served here by a local fake. web_lookup sends the question, ranks the items by how many of its
 * words they cover, and turns the best one into a context with text, label and link. There is no
 * second choice: if that item cannot be used, the result is absent. The helper look loads items
 * and asks in one step, while tests that need a raw feed or a fault set up the fake themselves.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "orva/knowledge/knowledge_retriever.hpp"
#include "tests/support/rss_fake.hpp"

namespace {

using namespace std::chrono_literals;
using orva::KnowledgeContext;
using orva::test::Fault;
using orva::test::RssFake;
using Item = RssFake::Item;

class WebLookup : public testing::Test {
  protected:
    RssFake search;
    // The third address is the search. Its trailing slash does not double up, as the request line
    // in the first test still reads /search.
    orva::KnowledgeRetriever knowledge{
        {"http://127.0.0.1:9", "http://127.0.0.1:9", search.origin() + "/", "http://127.0.0.1:9"}};

    // Replaces the fake's items before asking, so one test can run several cases in a row.
    std::optional<KnowledgeContext> look(const std::vector<Item> &items,
                                         const std::string &question = "harga emas hari ini") {
        search.items(items);
        return knowledge.web_lookup(question, 3s);
    }
};

TEST_F(WebLookup, SendsTheQuestionUnchangedAndTakesTheBestCoveringItem) {
    // The third item repeats the question word for word and still loses, so an exact phrase earns
    // nothing over the same words spread across a sentence.
    const auto found = look({{"Harga minyak", "https://a.example/minyak", "Harga minyak hari ini"},
                             {"Emas naik", "https://b.example/emas", "<b>Harga</b> emas &amp; perak hari ini naik"},
                             {"Emas", "https://c.example/", "harga emas hari ini"}},
                            "Harga emas hari ini?");
    ASSERT_TRUE(found);
    // Three words against two; of the two with all four, the earlier.
    EXPECT_EQ(*found, (KnowledgeContext{"Emas naik: Harga emas & perak hari ini naik", "Emas naik",
                                        "https://b.example/emas", std::nullopt}));
    const auto seen = search.requests();
    ASSERT_EQ(seen.size(), 1u);
    // Capitals and the question mark go out as typed, unlike in the Wikipedia search, which is
    // lowercased and stripped.
    EXPECT_EQ(orva::test::request_line(seen[0]), "GET /search?q=Harga+emas+hari+ini%3F&format=rss");
    EXPECT_EQ(seen[0].headers.at("user-agent"), "Mozilla/5.0 ORVA-AI/0.1");
}

TEST_F(WebLookup, OnlyTheBestItemIsConsidered) {
    struct Case {
        const char *why;
        std::vector<Item> items;
        std::string question;
        std::optional<std::string> url; // of the result, or absent
    };
    // In the first row the leading item covers all four words but has no link; the second covers
    // two and has one, yet is not taken in its place. In the row with six items the full match
    // stands beyond the five that are read, so five equal ones remain and the earliest wins.
    const std::vector<Case> cases{
        {"best has no link",
         {{"harga emas", "", "harga emas hari ini"}, {"emas", "https://b/", "harga emas"}},
         "harga emas hari ini",
         std::nullopt},
        {"best has no description",
         {{"harga emas hari ini", "https://a/", std::nullopt}},
         "harga emas hari ini",
         std::nullopt},
        {"no word matches", {{"cuaca", "https://a/", "hujan"}}, "harga emas hari ini", std::nullopt},
        {"only short or common words", {{"who is the", "https://a/", "who is the"}}, "who is the", std::nullopt},
        {"sixth item is never read",
         {{"a", "https://1/", "emas"},
          {"b", "https://2/", "emas"},
          {"c", "https://3/", "emas"},
          {"d", "https://4/", "emas"},
          {"e", "https://5/", "emas"},
          {"f", "https://6/", "harga emas hari ini"}},
         "harga emas hari ini",
         "https://1/"},
        {"no items", {}, "harga emas", std::nullopt},
    };
    for (const auto &c : cases) {
        const auto found = look(c.items, c.question);
        // The link is enough to tell which item was chosen, as no two items of a case share one.
        // An absent result equals an absent link.
        EXPECT_EQ(found ? std::optional(found->source_url) : std::nullopt, c.url) << c.why;
    }
}

TEST_F(WebLookup, MissingTitleReadsWebAndTheContextIsCutTo900) {
    // Web stands in for the title in both the label and the text. The limit covers that prefix
    // too: "Web: harga emas " takes 16 characters, which leaves 884 for the filler.
    const auto found = look({{std::nullopt, "https://a/", "harga emas " + std::string(2000, 'x')}});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->source_label, "Web");
    EXPECT_EQ(found->text.size(), 900u);
    EXPECT_TRUE(found->text.starts_with("Web: harga emas xx"));
}

TEST_F(WebLookup, ItemsAreFoundAtAnyDepthInDocumentOrder) {
    // Written by hand because the item sits in a group, with no rss or channel element around it;
    // a reader tied to the usual path would find nothing. The tags inside the CDATA section have
    // to be removed as well.
    search.server().serve("/search",
                          "<feed><group><item><title>Emas</title><link>https://deep/</link>"
                          "<description><![CDATA[harga <i>emas</i>]]></description></item></group></feed>",
                          200, "text/xml");
    const auto found = knowledge.web_lookup("harga emas", 3s);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->text, "Emas: harga emas");
    EXPECT_EQ(found->source_url, "https://deep/");
}

class WebLookupFailure : public WebLookup, public testing::WithParamInterface<orva::test::FailureCase> {};

TEST_P(WebLookupFailure, IsAbsentWithinTheLimit) {
    // A matching item is loaded first, so that an absent result comes from the fault and not from
    // an empty feed.
    search.items({{"Harga emas", "https://a/", "harga emas"}});
    search.misbehave(GetParam().fault, GetParam().status);
    EXPECT_LT(orva::test::time_of([&] { EXPECT_FALSE(knowledge.web_lookup("harga emas", 700ms)); }),
              700ms + orva::test::MARGIN);
}

INSTANTIATE_TEST_SUITE_P(EveryFault, WebLookupFailure, testing::ValuesIn(orva::test::every_fault()),
                         orva::test::FaultName());

TEST_F(WebLookup, OddBytesAndHugeFeedsStillGiveABoundedContext) {
    // The bad bytes turn into U+FFFD, and the words around them still match the question.
    search.misbehave(Fault::NonUtf8);
    EXPECT_EQ(knowledge.web_lookup("harga emas", 3s)->text, "Harga emas: harga emas caf\uFFFD \uFFFD\uFFFD ok");
    search.misbehave(Fault::Huge);
    // The cut at 900 holds however large the feed is; 20 s gives it time to arrive.
    EXPECT_EQ(knowledge.web_lookup("harga emas", 20s)->text.size(), 900u);
}

} // namespace
