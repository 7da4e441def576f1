/*
 * Checks translation through KnowledgeRetriever against a local server that plays the translation
 * endpoint: what is sent, how the nested arrays of the reply become one string, and what is
 * remembered. Tests script the fake, translate, and compare request counts to see whether a result
 * came from memory. A usable result is kept per direction, while an absent one is asked for again.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "orva/knowledge/knowledge_retriever.hpp"
#include "tests/support/translate_fake.hpp"

namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;
using orva::test::Fault;
using orva::test::TranslateFake;

class Translation : public testing::Test {
  protected:
    TranslateFake endpoint;
    // Only the fourth address, the translator's, belongs to a fake of this fixture.
    orva::KnowledgeRetriever knowledge{
        {"http://127.0.0.1:9", "http://127.0.0.1:9", "http://127.0.0.1:9", endpoint.origin()}};
};

TEST_F(Translation, SendsTheTextUnchangedAndJoinsTheSegments) {
    // Segments are joined as they are, so the space between the words has to come from the first
    // one. The joined text is trimmed afterwards, which drops the two blanks at the end.
    endpoint.segments({"Who founded ", "Malacca?  "});
    EXPECT_EQ(knowledge.translate_to_english("Siapa pengasas Melaka?", 3s), "Who founded Malacca?");
    const auto seen = endpoint.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(orva::test::request_line(seen[0]),
              "GET /translate_a/single?client=gtx&sl=ms&tl=en&dt=t&q=Siapa+pengasas+Melaka%3F");
    EXPECT_EQ(seen[0].headers.at("user-agent"), "Mozilla/5.0 ORVA-AI/0.1");
}

TEST_F(Translation, SegmentsThatAreEmptyOrNotTextAreSkipped) {
    // Of five segments two survive. The translation is the first element of a segment, so an empty
    // array, a number and a null are passed over without spoiling the rest.
    endpoint.reply_json(Json::parse(R"([[["Hello ","Halo"],[],[7,"x"],[null],["world","dunia"]],null,"ms"])"));
    EXPECT_EQ(knowledge.translate_text("Halo dunia", "ms", "en", 3s), "Hello world");
}

TEST_F(Translation, EachDirectionIsRememberedWhateverTheCase) {
    endpoint.segments({"halo"});
    EXPECT_EQ(knowledge.translate_text("hello", "en", "ms", 3s), "halo");
    EXPECT_EQ(knowledge.translate_text("  HELLO ", "en", "ms", 3s), "halo");
    EXPECT_EQ(endpoint.requests().size(), 1u);
    // The same word in the other direction. A memory keyed by the text alone would return halo and
    // send no second request.
    endpoint.segments({"hello"});
    EXPECT_EQ(knowledge.translate_text("hello", "ms", "en", 3s), "hello");
    EXPECT_EQ(endpoint.requests().size(), 2u);
}

TEST_F(Translation, NothingUsableIsAbsentAndAskedAgainNextTime) {
    for (const char *body : {R"([[["   ","x"]]])", R"([])", R"({"sentences":[]})", R"([null])", R"("Hello")"}) {
        endpoint.reply_json(Json::parse(body));
        // Taken anew for each body because the fake's list keeps growing. Both calls have to add a
        // request.
        const auto before = endpoint.requests().size();
        EXPECT_FALSE(knowledge.translate_text("apa", "ms", "en", 3s)) << body;
        EXPECT_FALSE(knowledge.translate_text("apa", "ms", "en", 3s)) << body;
        EXPECT_EQ(endpoint.requests().size(), before + 2) << body;
    }
}

class TranslationFailure : public Translation, public testing::WithParamInterface<orva::test::FailureCase> {};

TEST_P(TranslationFailure, IsAbsentWithinTheLimitAndNotRemembered) {
    endpoint.misbehave(GetParam().fault, GetParam().status);
    EXPECT_LT(orva::test::time_of([&] { EXPECT_FALSE(knowledge.translate_text("apa khabar", "ms", "en", 700ms)); }),
              700ms + orva::test::MARGIN);
    // With the fault lifted, the same text must be fetched again; a remembered failure would still
    // be absent. The expected sentence is the fake's default reply, not a translation of the
    // question.
    endpoint.behave();
    EXPECT_EQ(knowledge.translate_text("apa khabar", "ms", "en", 3s), "Who founded Malacca?");
}

INSTANTIATE_TEST_SUITE_P(EveryFault, TranslationFailure, testing::ValuesIn(orva::test::every_fault()),
                         orva::test::FaultName());

TEST_F(Translation, OddBytesAndHugeRepliesAreStillRead) {
    endpoint.misbehave(Fault::NonUtf8);
    EXPECT_EQ(knowledge.translate_text("a", "ms", "en", 3s), "caf\uFFFD \uFFFD\uFFFD ok");
    endpoint.misbehave(Fault::Huge);
    // Another text than above, since the result for "a" is already remembered and the huge reply
    // would not be fetched.
    EXPECT_EQ(knowledge.translate_text("b", "ms", "en", 20s)->size(), TranslateFake::HUGE_BYTES - 1);
}

} // namespace
