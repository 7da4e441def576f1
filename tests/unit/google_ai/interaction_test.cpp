/*
 * Pins three pure steps around a cloud chat call: turning stored turns into a history prompt,
 * recognising a plan in a model's reply, and picking answer text and citations out of a response.
 * The tests pass literal input to free functions and compare results, so no network or shared
 * state is involved. Malformed input is expected to yield a fallback text, nullopt or an empty
 * string.
 */
#include "orva/google_ai/interaction.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace ai = orva::google_ai;
using Json = nlohmann::ordered_json;

// Turns are trimmed and blank ones dropped before labelling. A role other than "user" gets the
// ORVA label, so system and tool turns do too.
TEST(CloudHistory, LastEightNonBlankTurnsOfAtMost1200Characters) {
    EXPECT_EQ(ai::history_text({}), "(Tiada sejarah terdahulu)");
    EXPECT_EQ(ai::history_text({{"user", "  "}, {"assistant", "\n"}}), "(Tiada sejarah terdahulu)");
    EXPECT_EQ(ai::history_text({{"user", " soalan "}, {"assistant", "jawapan"}, {"system", "nota"}, {"tool", "x"}}),
              "Pengguna: soalan\nORVA: jawapan\nORVA: nota\nORVA: x");

    std::vector<orva::ChatMessage> history;
    // Ten turns go in and the oldest two fall out, leaving 3 to 10 in their original order.
    for (int i = 1; i <= 10; ++i)
        history.push_back({"user", std::to_string(i)});
    EXPECT_EQ(ai::history_text(history), "Pengguna: 3\nPengguna: 4\nPengguna: 5\nPengguna: 6\nPengguna: 7\n"
                                         "Pengguna: 8\nPengguna: 9\nPengguna: 10");

    // Counted in characters, not bytes.
    std::string long_turn;
    // Each é takes two bytes in UTF-8, so 1200 characters are 2400 bytes. A cut at 1200 bytes
    // would keep just 600 letters.
    for (int i = 0; i < 5000; ++i)
        long_turn += "\u00e9";
    const auto line = ai::history_text({{"assistant", long_turn}});
    EXPECT_EQ(line, "ORVA: " + long_turn.substr(0, 2 * 1200));
}

TEST(CloudPlan, OnlyAnAnswerOrPowerShellObjectIsAPlan) {
    struct Case {
        std::string text;
        std::optional<std::string> type;
    };
    // A bare fence or a lower-case json tag is stripped, even when the closing fence follows the
    // object directly. An upper-case tag, an array, an unknown type and a non-string type are
    // refused.
    const std::vector<Case> cases{
        {R"({"type":"answer"})", "answer"},
        {"```json\n{\"type\":\"answer\"}\n```", "answer"},
        {"  ```\n{\"type\":\"powershell\",\"script\":\"Get-Date\"}```  ", "powershell"},
        {"```JSON\n{\"type\":\"answer\"}\n```", std::nullopt},
        {R"([{"type":"answer"}])", std::nullopt},
        {R"({"type":"command"})", std::nullopt},
        {R"({"type":5})", std::nullopt},
        {"Saya rasa ini soalan.", std::nullopt},
    };
    for (const auto &c : cases) {
        const auto plan = ai::plan_from_text(c.text);
        EXPECT_EQ(plan ? std::optional((*plan)["type"].get<std::string>()) : std::nullopt, c.type) << c.text;
    }
}

TEST(CloudReply, OnlyModelOutputTextIsReadAndOddShapesCountAsAbsent) {
    // The thought step is skipped. Within the first output, " satu " is trimmed, the entry without
    // text adds nothing and the number 2 is read as "2"; the pieces are joined by newlines.
    const auto response = Json::parse(R"({"steps":[
        {"type":"thought","content":[{"text":"berfikir"}]},
        {"type":"model_output","content":[{"text":" satu "},{"annotations":null},{"text":2},
            {"text":"dua","annotations":[{"type":"other","url":"https://x/"},{"type":"url_citation","url":"https://y/","title":"  "}]}]},
        {"type":"model_output","content":"bukan senarai"},
        {"type":"model_output"},
        "bukan objek"]})");
    const auto reply = ai::read_reply(response);
    EXPECT_EQ(reply.text, "satu\n2\ndua");
    // The "other" annotation is dropped, and the blank title is replaced by a fallback one.
    ASSERT_EQ(reply.citations.size(), 1u);
    EXPECT_EQ(reply.citations[0].title, "Sumber web");
    EXPECT_EQ(ai::read_reply(Json::array()).text, "");
    EXPECT_EQ(ai::read_reply(Json::parse(R"({"steps":{}})")).text, "");
}

} // namespace
