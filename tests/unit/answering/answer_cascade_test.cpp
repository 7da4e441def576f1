// The cascade alone, over its own store and loopback stand-ins for the services it asks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "orva/core/answering/answer_cascade.hpp"
#include "orva/core/answering/answer_prompts.hpp"
#include "tests/support/gemini_fake.hpp"
#include "tests/support/ollama_fake.hpp"
#include "tests/support/scoped_env.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/translate_fake.hpp"
#include "tests/support/wikipedia_fake.hpp"

namespace orva {
namespace {

using ::testing::ElementsAre;

struct Cascade : ::testing::Test {
    // Both keys start unset, so a key on the developer's machine cannot bring the cloud into a
    // test; tests that want it set one.
    test::ScopedEnv env{{"GEMINI_API_KEY", std::nullopt}, {"GOOGLE_API_KEY", std::nullopt}};
    test::TempDir dir{"orva-cascade"};
    test::GeminiFake gemini;
    test::OllamaFake ollama_service;
    test::WikipediaFake en{"en"};
    test::WikipediaFake ms{"ms"};
    test::TranslateFake translate;
    AnswerLimits limits;
    ORVADatabase store{dir / "orva.db"};
    KnowledgeRetriever knowledge{{en.origin(), ms.origin(), "http://127.0.0.1:9", translate.origin()}};
    GoogleAIClient google{"gemini-test", gemini.origin() + test::GeminiFake::PATH};
    OllamaClient ollama{ollama_service.origin(), "qwen2.5:3b"};
    std::vector<AnswerSource> asked;

    // The local service lists the very model the client is set to use, and both encyclopedias
    // start with no results.
    Cascade() {
        ollama_service.models({"qwen2.5:3b"});
        en.articles({});
        ms.articles({});
    }
    AnswerCascade cascade(AnswerSettings settings = {}) {
        return AnswerCascade({store, knowledge, google, ollama, platform::system_clock()}, std::move(settings), limits);
    }
    // Notes each source the cascade reports, in order. The list is not cleared between calls, so a
    // second question in one test adds to the first one's sources.
    Answer answer(AnswerCascade &c, std::string_view question) {
        return c.answer(question, [this](AnswerSource source) { asked.push_back(source); });
    }
};

TEST_F(Cascade, TheCloudAnswersWhenItHasAKeyAndSaysSo) {
    env.set("GEMINI_API_KEY", "kunci-ujian");
    gemini.reply_text("Melaka diasaskan oleh Parameswara.");
    auto c = cascade();
    const auto a = answer(c, "siapa pengasas Melaka?");
    EXPECT_EQ(a.text, "Melaka diasaskan oleh Parameswara.");
    EXPECT_EQ(a.provider, Provider::google);
    EXPECT_FALSE(a.failed);
    // ElementsAre matches the whole list, so this also shows that no other source was reported
    // after the cloud.
    EXPECT_THAT(asked, ElementsAre(AnswerSource::cloud));
    EXPECT_EQ(c.provider(), Provider::google);
}

TEST_F(Cascade, AFailedCloudFallsBackToTheLocalModelAndTheBadgeFollows) {
    env.set("GEMINI_API_KEY", "kunci-ujian");
    // The key is set but the service fails, which is why the provider below is the fallback value
    // and the cloud's error is kept.
    gemini.misbehave(test::Fault::Status, 500);
    translate.misbehave(test::Fault::Status, 500);
    ollama_service.chat_reply("Jawapan tempatan.");
    auto c = cascade();
    const auto a = answer(c, "ceritakan tentang kucing");
    EXPECT_EQ(a.text, "Jawapan tempatan.");
    EXPECT_EQ(a.provider, Provider::ollama_fallback);
    EXPECT_FALSE(c.last_cloud_error().empty());
    EXPECT_EQ(c.provider(), Provider::ollama_fallback);
    // A story about a topic is looked up (both encyclopedias, then the web) before the model writes.
    EXPECT_THAT(asked, ElementsAre(AnswerSource::cloud, AnswerSource::local_model, AnswerSource::encyclopedia,
                                   AnswerSource::encyclopedia, AnswerSource::web, AnswerSource::translation,
                                   AnswerSource::local_model));
}

TEST_F(Cascade, NoModelIsAFailureWithTheSetUpAdvice) {
    OllamaClient dead{"http://127.0.0.1:9", "qwen2.5:3b"};
    AnswerCascade c({store, knowledge, google, dead, platform::system_clock()}, {}, limits);
    // Called without a callback, which answer allows.
    const auto a = c.answer("ceritakan tentang Melaka");
    EXPECT_EQ(a.text, answer_prompts::FINAL_REPLY);
    EXPECT_TRUE(a.failed);
    EXPECT_EQ(a.provider, Provider::none);
    EXPECT_EQ(c.provider(), Provider::none);
    EXPECT_EQ(c.warm(), Provider::none);
}

TEST_F(Cascade, ArithmeticAndSettingsNeedNoService) {
    auto c = cascade({.default_country = "Singapura", .planner = false});
    const auto a = answer(c, "berapa 6 darab 7?");
    EXPECT_EQ(a.text, "Jawapannya ialah 42.");
    // No provider is named although the sum is answered, so this value alone does not mean
    // failure; `failed` tells that.
    EXPECT_EQ(a.provider, Provider::none);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(c.add_default_context("siapa perdana menteri?"), "siapa perdana menteri Singapura?");
    // With a key set, a missing plan can only come from the planner setting, and the empty request
    // list shows that the cloud was not contacted.
    env.set("GEMINI_API_KEY", "kunci-ujian");
    EXPECT_EQ(c.plan("pasang zoom", Planning::always), std::nullopt) << "the planner is off";
    EXPECT_TRUE(gemini.requests().empty());
}

TEST_F(Cascade, APlanIsTheModelsScriptAndDescription) {
    env.set("GEMINI_API_KEY", "kunci-ujian");
    // The model's text is itself JSON, and the plan's script and description are read from its
    // members.
    gemini.reply_text(R"({"type": "powershell", "description": "Pasang Zoom", "script": "winget install Zoom"})");
    auto c = cascade();
    const auto plan = c.plan("pasang zoom", Planning::action_words);
    // ASSERT ends the test here if there is no plan, since the next lines dereference it.
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->script, "winget install Zoom");
    EXPECT_EQ(plan->description, "Pasang Zoom");
    // The key and the canned plan are still in place, so it is the wording of the question that
    // gives no plan.
    EXPECT_EQ(c.plan("apa itu zoom", Planning::action_words), std::nullopt) << "a question is not planned";
}

} // namespace
} // namespace orva
