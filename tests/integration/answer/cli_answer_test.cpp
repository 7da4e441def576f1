// orva-cli --json with every outside service on loopback: what a user of the terminal sees.
#include "orva/database/database.hpp"
#include "tests/integration/answer/answer_fixture.hpp"
#include "tests/support/cli_runner.hpp"

namespace {

using orva::test::API_KEY;
using Json = nlohmann::ordered_json;

const std::string PLAN = R"({"type":"powershell","description":"Pasang Zoom melalui winget.",)"
                         R"("script":"winget install Zoom.Zoom","risk":"critical"})";
const std::string TAIL = "Taip \u2018sahkan\u2019 untuk teruskan atau \u2018batal\u2019.";

class CliAnswers : public orva::test::AnswerFixture {
  protected:
    std::map<std::string, std::string> environment(bool with_key) const {
        std::map<std::string, std::string> env{{"ORVA_GEMINI_URL", gemini.origin()},
                                               {"ORVA_WIKIPEDIA_EN_URL", en.origin()},
                                               {"ORVA_WIKIPEDIA_MS_URL", ms.origin()},
                                               {"ORVA_WEB_SEARCH_URL", web.origin()},
                                               {"ORVA_TRANSLATE_URL", translate.origin()}};
        if (with_key)
            env["GEMINI_API_KEY"] = API_KEY;
        return env;
    }

    std::vector<Json> run(const std::vector<std::string> &lines, bool with_key,
                          const std::vector<std::string> &args = {}) {
        // start() writes the settings file that points the local model at its stand-in.
        if (!core)
            start();
        const auto out = orva::test::run_cli_output(
            {sandbox.root() / "project", sandbox.root() / "data", environment(with_key)}, lines, args);
        std::vector<Json> objects;
        for (const auto &line : out) {
            EXPECT_EQ(line.find(API_KEY), std::string::npos) << line;
            objects.push_back(Json::parse(line));
        }
        return objects;
    }

    // Plan requests are the ones sent without the search tool.
    std::size_t plan_requests() const {
        std::size_t count = 0;
        for (const auto &request : gemini.requests())
            count += Json::parse(request.body).contains("tools") ? 0 : 1;
        return count;
    }

    void expect_key_stored_nowhere() const {
        const orva::ORVADatabase db(sandbox.root() / "data" / "database" / "orva.db");
        for (const auto &row : db.recent_messages(1000))
            EXPECT_EQ(row.content.find(API_KEY), std::string::npos) << row.content;
        for (const auto &row : db.recent_audit(1000))
            EXPECT_EQ(row.details.find(API_KEY), std::string::npos) << row.details;
    }
};

TEST_F(CliAnswers, LocalModelAnswersFromTheEncyclopediaTheWebAndTheConversation) {
    translations({{"siapakah pengasas Melaka", "Who founded Malacca"},
                  {"Parameswara founded Malacca.", "Parameswara mengasaskan Melaka."},
                  {"berapa harga emas hari ini", "how much is the gold price today"}});
    en.articles({{"Parameswara (king)", "founder", 501, "Parameswara founded Malacca around 1400."}});
    web.items({{"Gold price", "https://g.example/gold", "The gold price today is 400 per gram"}});
    chats_answer({{220, "Parameswara founded Malacca."}, {260, "Baginda berasal dari Palembang."}});

    const auto objects = run({"siapakah pengasas Melaka?", "berapa harga emas hari ini?", "terangkan lagi"}, false);
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects[0].dump(), Json({{"reply", "Parameswara mengasaskan Melaka.\n\nSumber: Wikipedia English "
                                                 "\u2014 Parameswara (king)\n" +
                                                     en.origin() + "/?curid=501"},
                                       {"kind", "answer"},
                                       {"ai", "ollama"}})
                                     .dump());
    EXPECT_EQ(objects[1]["reply"], "Parameswara founded Malacca.\n\nSumber: Gold price\nhttps://g.example/gold");
    EXPECT_EQ(objects[2]["reply"], "Baginda berasal dari Palembang.");
    EXPECT_EQ(web_queries(), std::vector<std::string>{"how much is the gold price today"});
    // The follow-up looked nothing up.
    EXPECT_EQ(searches(en), std::vector<std::string>{"founded malacca"});
}

TEST_F(CliAnswers, CloudQuotaFallsBackToTheLocalModel) {
    gemini.misbehave(orva::test::Fault::Status, 429);
    chats_answer({{240, "Jawapan tempatan."}});
    const auto objects = run({"ceritakan sesuatu yang lucu"}, true);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0].dump(),
              Json({{"reply", "Jawapan tempatan."}, {"kind", "answer"}, {"ai", "ollama_fallback"}}).dump());
    expect_key_stored_nowhere();
}

TEST_F(CliAnswers, PlannedScriptsWaitForConfirmationAndQuestionsAreNotPlanned) {
    gemini.reply_text(PLAN);
    const auto objects = run({"pasang zoom", "sahkan", "cara pasang zoom", "buka photoshop", "batal"}, true);
    ASSERT_EQ(objects.size(), 5u);
    const std::string confirmation =
        "PENGESAHAN DIPERLUKAN\nPasang Zoom melalui winget.\n\nPowerShell:\nwinget install Zoom.Zoom\n" + TAIL;
    EXPECT_EQ(objects[0]["reply"], confirmation);
    EXPECT_EQ(objects[0]["ai"], "google");
    // No pwsh here: the confirmed script fails to start, and says so.
    EXPECT_NE(objects[1]["reply"].get<std::string>().find("PowerShell"), std::string::npos) << objects[1];
    EXPECT_NE(objects[2]["reply"], confirmation); // answered by the cascade, not planned
    EXPECT_EQ(objects[3]["reply"], confirmation); // the failed opening was planned with force
    EXPECT_EQ(plan_requests(), 2u);
    EXPECT_EQ(gemini.requests().size(), 3u);

    const orva::ORVADatabase db(sandbox.root() / "data" / "database" / "orva.db");
    std::vector<std::string> audit;
    for (const auto &row : db.recent_audit(100))
        audit.push_back(row.action + " " + row.risk + " " + std::to_string(row.success));
    EXPECT_EQ(audit,
              (std::vector<std::string>{"run_powershell critical 0", "open_app safe 0", "run_powershell critical 0"}));
    expect_key_stored_nowhere();
}

TEST_F(CliAnswers, StatusAsksNoServiceAndExitsAtOnce) {
    struct Case {
        bool with_key;
        std::string ai;
    };
    for (const auto &row : {Case{true, "google"}, Case{false, "ollama"}}) {
        const auto objects = run({}, row.with_key, {"--status"});
        ASSERT_EQ(objects.size(), 1u);
        EXPECT_EQ(objects[0].dump(), Json({{"ai", row.ai}}).dump());
    }
    EXPECT_TRUE(gemini.requests().empty());
    for (const auto &request : ollama.requests())
        EXPECT_EQ(request.path, "/api/tags"); // a look, no chat and no warm-up
}

} // namespace
