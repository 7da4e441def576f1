// However a service misbehaves, a line waits no longer than the sum of the limits of the steps
// it takes. The limits are shortened so that the sum is seconds, not minutes.
#include <functional>

#include "tests/integration/answer/answer_fixture.hpp"

namespace {

using Fault = orva::test::Fault;
using Seconds = orva::net::Seconds;

const Seconds LIMIT{0.5};
// The local server's probe has its own fixed limit; starting the server waits at least a second.
const Seconds LOCAL_START = Seconds(0.6) + Seconds(1.0);

// Not a follow-up, even after the earlier rows' lines are in the store.
const std::string FUNNY = "beritahu saya sesuatu yang lucu";
const std::string FOUNDER = "siapakah pengasas Melaka?";
const std::string GOLD = "berapa harga emas hari ini?";

class Bounds : public orva::test::AnswerFixture {
  public:
    void SetUp() override {
        AnswerFixture::SetUp();
        translations({{FUNNY, "tell me something funny"},
                      {FOUNDER, "who founded Malacca?"},
                      {GOLD, "what is the price of gold today?"},
                      {"A funny thing.", "Sesuatu yang lucu."}});
        // Every chat, whatever it is for, gets the same short answer.
        ollama.server().on("/api/chat", [](const orva::test::LoopbackHttpServer::Request &) {
            const nlohmann::json reply{{"model", "qwen2.5:3b"},
                                       {"message", {{"role", "assistant"}, {"content", "A funny thing."}}},
                                       {"done", true}};
            return orva::test::LoopbackHttpServer::Reply{200, reply.dump(), "application/json", {}};
        });
    }

    void start_short(nlohmann::json settings = nlohmann::json::object()) {
        start(std::move(settings));
        core->limits() = {LIMIT, LIMIT, LIMIT, LIMIT, LIMIT, LIMIT, LIMIT};
    }
};

struct Row {
    const char *service;
    std::function<void(Bounds &, Fault)> break_it;
    bool key;
    nlohmann::json settings;
    std::string line;
    // The steps the line takes, each costing at most its limit.
    Seconds bound;
};

const Seconds ENCYCLOPEDIA = 2 * LIMIT; // search, then the introduction
const Seconds LOOKUPS = 2 * ENCYCLOPEDIA + LIMIT;

const std::vector<Row> &rows() {
    static const std::vector<Row> table = {
        {"cloud answer", [](Bounds &t, Fault f) { t.gemini.misbehave(f); }, true, nlohmann::json::object(), FUNNY,
         LIMIT + LOCAL_START + LIMIT + LIMIT + LIMIT},
        {"cloud plan, then answer", [](Bounds &t, Fault f) { t.gemini.misbehave(f); }, true,
         nlohmann::json{{"full_access_mode", true}, {"ai_windows_planner", true}}, "pasang zoom",
         LIMIT + LIMIT + LOCAL_START + LIMIT + LIMIT + LIMIT},
        {"local chat", [](Bounds &t, Fault f) { t.ollama.misbehave_on("/api/chat", f); }, false,
         nlohmann::json::object(), FUNNY, LOCAL_START + LIMIT + LIMIT},
        {"encyclopedia",
         [](Bounds &t, Fault f) {
             t.en.misbehave(f);
             t.ms.misbehave(f);
         },
         false, nlohmann::json::object(), FOUNDER, LOCAL_START + LIMIT + LOOKUPS + LIMIT + LIMIT},
        {"web search", [](Bounds &t, Fault f) { t.web.misbehave(f); }, false, nlohmann::json::object(), GOLD,
         LOCAL_START + LIMIT + LIMIT + LOOKUPS + LIMIT + LIMIT},
        // Without translation the query-making chat runs, and the plain question is tried again.
        {"translation", [](Bounds &t, Fault f) { t.translate.misbehave(f); }, false, nlohmann::json::object(), FOUNDER,
         LOCAL_START + LIMIT + LIMIT + LOOKUPS + LIMIT + LIMIT},
    };
    return table;
}

TEST_F(Bounds, AMisbehavingServiceCostsTheLineNoMoreThanItsStepsLimits) {
    for (const auto &row : rows()) {
        for (const auto fault : {Fault::NeverAnswer, Fault::SlowDrip, Fault::Reset}) {
            SCOPED_TRACE(std::string(row.service) + " / " + std::to_string(static_cast<int>(fault)));
            env.set("GEMINI_API_KEY", row.key ? std::optional<std::string>(orva::test::API_KEY) : std::nullopt);
            row.break_it(*this, fault);
            start_short(row.settings);
            std::string reply;
            const auto took = orva::test::time_of([&] { reply = core->handle(row.line); });
            EXPECT_FALSE(reply.empty());
            EXPECT_EQ(reply.find(orva::test::API_KEY), std::string::npos);
            EXPECT_LT(took,
                      std::chrono::duration_cast<std::chrono::steady_clock::duration>(row.bound) + orva::test::MARGIN);
            for (auto *service :
                 std::initializer_list<orva::test::FakeService *>{&gemini, &ollama, &en, &ms, &web, &translate})
                service->behave();
            SetUp();
        }
    }
}

} // namespace
