// The planner hook against the loopback cloud model: when it asks, and what a plan becomes.
#include "tests/integration/answer/answer_fixture.hpp"

namespace {

using Json = nlohmann::json;

const std::string TAIL = "Taip \u2018sahkan\u2019 untuk teruskan atau \u2018batal\u2019.";

class Planner : public orva::test::AnswerFixture {};

TEST_F(Planner, SwitchedOffOrKeylessPlansNothingAndAsksNothing) {
    struct Row {
        const char *why;
        Json settings;
        bool with_key;
    };
    for (const auto &row :
         {Row{"planner off", {{"ai_windows_planner", false}}, true},
          Row{"full access off", {{"full_access_mode", false}}, true},
          Row{"planner zero", {{"ai_windows_planner", 0}}, true}, Row{"no key", Json::object(), false}}) {
        SCOPED_TRACE(row.why);
        if (row.with_key)
            set_key();
        else
            env.set("GEMINI_API_KEY", std::nullopt);
        start(row.settings);
        for (const auto when : {orva::Planning::action_words, orva::Planning::always})
            EXPECT_EQ(core->_plan_windows_action("pasang zoom", when), std::nullopt);
        EXPECT_TRUE(gemini.requests().empty());
        EXPECT_FALSE(core->confirmations().pending());
    }
}

TEST_F(Planner, OnlyAUsablePowerShellPlanBecomesAConfirmation) {
    struct Row {
        const char *why;
        std::string model_text;
        std::optional<std::string> reply; // absent: no plan
    };
    const std::vector<Row> rows{
        {"described plan", R"({"type":"powershell","description":" Pasang Zoom. ","script":" winget install Zoom "})",
         "PENGESAHAN DIPERLUKAN\nPasang Zoom.\n\nPowerShell:\nwinget install Zoom\n" + TAIL},
        {"no description", R"({"type":"powershell","script":"Get-Date","risk":"sensitive"})",
         "PENGESAHAN DIPERLUKAN\nORVA merancang tindakan Windows berikut. Jalankan?\n\nPowerShell:\nGet-Date\n" + TAIL},
        {"a question", R"({"type":"answer"})", std::nullopt},
        {"empty script", R"({"type":"powershell","script":"   ","description":"x"})", std::nullopt},
        {"no script", R"({"type":"powershell","description":"x"})", std::nullopt},
        {"not a plan", "Saya tidak pasti.", std::nullopt},
    };
    set_key();
    start();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.why);
        core->confirmations().withdraw();
        gemini.reply_text(row.model_text);
        EXPECT_EQ(core->_plan_windows_action("pasang zoom"), row.reply);
        EXPECT_EQ(core->confirmations().pending().has_value(), row.reply.has_value());
        if (core->confirmations().pending()) {
            EXPECT_EQ(core->confirmations().pending()->audit_action, "run_powershell");
        }
    }
    EXPECT_EQ(core->last_google_error(), "");
}

TEST_F(Planner, AFailedPlanIsRememberedAndTheCascadeAnswers) {
    set_key();
    chats_answer({{240, "Jawapan tempatan."}});
    start();
    gemini.misbehave(orva::test::Fault::Status, 429);
    // Row 29 declines, the cascade's cloud step fails as well, and the local model answers.
    EXPECT_EQ(core->handle("pasang zoom"), "Jawapan tempatan.");
    EXPECT_FALSE(core->last_google_error().empty());
    EXPECT_EQ(gemini.requests().size(), 2u);
    EXPECT_EQ(core->ai_provider(), "ollama_fallback");
    // A later good plan leaves the error in place; only a cloud answer clears it.
    const auto error = core->last_google_error();
    gemini.behave();
    gemini.reply_text(R"({"type":"powershell","script":"Get-Date"})");
    EXPECT_TRUE(core->handle("pasang zoom").text.starts_with("PENGESAHAN DIPERLUKAN"));
    EXPECT_EQ(core->last_google_error(), error);
}

TEST_F(Planner, APowerProgramIsRefusedBeforeThePlannerIsAsked) {
    set_key();
    gemini.reply_text(R"({"type":"powershell","script":"Stop-Computer"})");
    start();
    const std::string reply = core->handle("buka reboot");
    EXPECT_TRUE(reply.starts_with("ORVA tidak membuka program kuasa secara terus.")) << reply;
    EXPECT_TRUE(gemini.requests().empty());
    EXPECT_FALSE(core->confirmations().pending());
}

} // namespace
