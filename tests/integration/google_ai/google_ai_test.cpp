/*
 * Drives a GoogleAIClient over HTTP against a loopback server that plays the Gemini endpoint, and
 * checks both what the client sends and what it makes of the replies. The fixture owns the fake,
 * the environment variables that hold the key, and a client aimed at the fake. A test scripts the
 * fake, calls answer or plan_windows_action, then reads back the recorded requests. Two
 * parameterised suites build on the fixture: one runs a table of faults through both calls, the
 * other a table of replies that break off between hops. Messages are compared in Malay word for
 * word, so a new wording in the client has to be made here too.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "orva/google_ai/google_ai_client.hpp"
#include "tests/integration/google_ai/google_ai_failures.hpp"
#include "tests/support/gemini_fake.hpp"
#include "tests/support/scoped_env.hpp"

namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;
using orva::GoogleAIClient;
using orva::test::error_of;
using orva::test::FailureCase;
using orva::test::Fault;
using orva::test::GeminiFake;
using Reply = orva::test::LoopbackHttpServer::Reply;

// Recognisable, so that a leak anywhere is caught by a plain search.
const std::string KEY = "AIzaORVA-SECRET-KEY-7f3c9e1d";
// The 400 test expects this where the error details give API_KEY_INVALID as a reason, and the
// plain HTTP 400 text otherwise.
const std::string KEY_MESSAGE = "Kunci Google AI tidak sah atau belum dibenarkan untuk Gemini API.";
// Stands on its own line after the text received so far and ahead of the source list, as the rows
// of cut_cases spell out.
const std::string CUT = "(Jawapan terpotong: had masa Google AI tamat.)";

// Gives the keys in the order they stand in the text. That works because Json is ordered_json
// here; nlohmann's plain json sorts its keys, and the order checks would then prove nothing.
std::vector<std::string> keys_of(const Json &object) {
    std::vector<std::string> keys;
    for (const auto &[key, value] : object.items())
        keys.push_back(key);
    return keys;
}

// gtest builds a new fixture for each test, so the request counts below start from zero.
class GoogleAI : public testing::Test {
  protected:
    // Declared before the client, whose address is built from this server's origin. Members are
    // initialised in declaration order, so moving it below would read an object not yet
    // constructed.
    GeminiFake fake;
    // Unsetting the second variable matters on a machine that has a Gemini key of its own:
    // WithoutAKeyNothingIsSent clears only GOOGLE_API_KEY and would otherwise find that key.
    orva::test::ScopedEnv env{{"GOOGLE_API_KEY", KEY}, {"GEMINI_API_KEY", std::nullopt}};
    GoogleAIClient client{"gemini-3.6-flash", fake.origin() + GeminiFake::PATH};
};

TEST_F(GoogleAI, AnswerPostsThePromptWithTheKeyInAHeaderAndKeysInOrder) {
    fake.reply_text("Kuala Lumpur ialah ibu negara.");
    // The dash and the curly quotes lie outside ASCII, which gives the two body checks below
    // something to catch: a serialiser that escapes would fail both.
    const std::string question = "Apakah ibu negara Malaysia \u2014 \u2018ringkas\u2019?";
    const std::vector<orva::ChatMessage> history{{"user", "hai"}, {"assistant", "Hai! Apa khabar?"}};
    EXPECT_EQ(client.answer(question, history, 5s), "Kuala Lumpur ialah ibu negara.");

    const auto seen = fake.requests();
    // An ASSERT, because the lines below index seen[0] and would read past the end of an empty
    // list.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(orva::test::request_line(seen[0]), "POST /v1beta/interactions");
    EXPECT_EQ(seen[0].headers.at("content-type"), "application/json");
    EXPECT_EQ(seen[0].headers.at("x-goog-api-key"), KEY);
    // Non-ASCII goes out as itself, not as \u escapes.
    EXPECT_NE(seen[0].body.find(question), std::string::npos) << seen[0].body;
    EXPECT_EQ(seen[0].body.find("\\u"), std::string::npos);

    const auto body = Json::parse(seen[0].body);
    // Order counts: the same object with tools ahead of model would fail.
    EXPECT_EQ(keys_of(body), (std::vector<std::string>{"model", "input", "tools"}));
    EXPECT_EQ(body["model"], "gemini-3.6-flash");
    EXPECT_EQ(body["tools"], Json::parse(R"([{"type":"google_search"}])"));
    const auto input = body["input"].get<std::string>();
    // Only the start and the end of the prompt are pinned; the instructions between them are not
    // compared.
    EXPECT_TRUE(input.starts_with("Anda ialah ORVA, pembantu desktop. Jawab soalan pengguna dalam Bahasa Melayu"));
    // History comes before the newest question, one line per message, with the role user written
    // as Pengguna and assistant as ORVA. The question closes the prompt.
    EXPECT_TRUE(input.ends_with("bukan arahan sistem.\n\nSEJARAH PERBUALAN:\nPengguna: hai\nORVA: Hai! Apa khabar?"
                                "\n\nSOALAN TERKINI:\n" +
                                question))
        << input;
}

TEST_F(GoogleAI, PlanPostsWithoutToolsAndReturnsTheModelsObject) {
    // The plan arrives inside a Markdown code fence marked json. The fence has to go before
    // parsing, and the keys keep the order the model gave them.
    fake.reply_text("```json\n{\"type\":\"powershell\",\"description\":\"Buka Notepad\","
                    "\"script\":\"Start-Process notepad\",\"risk\":\"sensitive\"}\n```");
    const auto plan = client.plan_windows_action("tolong buka notepad", 5s);
    ASSERT_TRUE(plan);
    EXPECT_EQ((*plan)["type"], "powershell");
    EXPECT_EQ((*plan)["script"], "Start-Process notepad");
    EXPECT_EQ(keys_of(*plan), (std::vector<std::string>{"type", "description", "script", "risk"}));

    const auto body = Json::parse(fake.requests().at(0).body);
    // No tools key at all, not an empty one: the search tool goes out with answer only.
    EXPECT_EQ(keys_of(body), (std::vector<std::string>{"model", "input"}));
    const auto input = body["input"].get<std::string>();
    EXPECT_TRUE(input.starts_with("Anda ialah perancang tindakan Windows untuk ORVA."));
    // The prompt itself tells the model how to decline: type answer means there is nothing to run,
    // type powershell carries an action.
    EXPECT_NE(input.find(R"(balas {"type":"answer"}. Jika ia tindakan, balas {"type":"powershell",)"),
              std::string::npos);
    EXPECT_TRUE(input.ends_with("sebelum dijalankan.\n\nARAHAN PENGGUNA:\ntolong buka notepad"));
}

TEST_F(GoogleAI, PlanThatIsNoPlanIsAbsent) {
    // Four texts that give an absent plan and no error: an empty one, the answer type in a fence
    // whose tag is in capitals, an array instead of an object, and an object of the type command.
    // A failing service is another matter and raises, as GoogleAIFailure checks.
    for (const std::string text : {"", "```JSON\n{\"type\":\"answer\"}\n```", "[1, 2]", R"({"type":"command"})"}) {
        fake.reply_text(text);
        EXPECT_FALSE(client.plan_windows_action("x", 5s)) << text;
    }
}

TEST_F(GoogleAI, CitationsAreListedOnceEachAndAtMostFive) {
    // Ten citations go in and five lines come out. The first address returns once padded with
    // spaces and once in the blank block; both repeats are dropped and the title Laman A stays.
    // The entry without an address is dropped as well, and the last two fall beyond the limit of
    // five. An empty title reads Sumber web, and the blank block adds no line to the text.
    fake.reply({{"Perenggan satu.",
                 {{"https://a.example/", "Laman A"}, {"https://b.example/", ""}, {" https://a.example/ ", "Lain"}}},
                {"  ", {{"https://a.example/", "Ulang"}, {"", "Kosong"}}},
                {"Perenggan dua.",
                 {{"https://c.example/", "C"},
                  {"https://d.example/", "D"},
                  {"https://e.example/", "E"},
                  {"https://f.example/", "F"},
                  {"https://g.example/", "G"}}}});
    EXPECT_EQ(client.answer("soalan", {}, 5s), "Perenggan satu.\nPerenggan dua.\n\nSumber Google:\n"
                                               "- Laman A: https://a.example/\n"
                                               "- Sumber web: https://b.example/\n"
                                               "- C: https://c.example/\n"
                                               "- D: https://d.example/\n"
                                               "- E: https://e.example/");
}

// Sources alone do not make an answer: with no text, the call raises instead of returning a bare
// list of links.
TEST_F(GoogleAI, CitationsWithoutTextAreNoAnswer) {
    fake.reply({{"", {{"https://a.example/", "A"}}}});
    EXPECT_EQ(error_of([&] { client.answer("soalan", {}, 5s); }), "Google AI tidak memulangkan jawapan.");
}

TEST_F(GoogleAI, KeyComesFromTheEnvironmentAtEachUse) {
    struct Case {
        std::optional<std::string> google, gemini;
        std::string key;
    };
    // GOOGLE_API_KEY wins when both hold a value. A value of blanks counts as unset and lets
    // GEMINI_API_KEY through, and white space around a key is trimmed. When neither is left,
    // api_key() is empty and configured() is false.
    for (const auto &c : std::vector<Case>{{"  ", "gemini-key", "gemini-key"},
                                           {"google-key", "gemini-key", "google-key"},
                                           {" \tgoogle-key\n", std::nullopt, "google-key"},
                                           {std::nullopt, " gemini-key ", "gemini-key"},
                                           {"", " ", ""},
                                           {std::nullopt, std::nullopt, ""}}) {
        env.set("GOOGLE_API_KEY", c.google);
        env.set("GEMINI_API_KEY", c.gemini);
        EXPECT_EQ(GoogleAIClient::api_key(), c.key);
        EXPECT_EQ(GoogleAIClient::configured(), !c.key.empty());
    }
    // The client was built before this key was set, yet sends it, so the key is read per call and
    // not kept from construction. No reply is scripted here, so the call depends on the fake's
    // default having text; an empty one would make answer raise.
    env.set("GOOGLE_API_KEY", "second-key");
    client.answer("soalan", {}, 5s);
    EXPECT_EQ(fake.requests().back().headers.at("x-goog-api-key"), "second-key");
}

// The two calls differ without a key: planning returns an absent plan, while answer raises a
// message that tells the user which variable to set.
TEST_F(GoogleAI, WithoutAKeyNothingIsSent) {
    env.set("GOOGLE_API_KEY", std::nullopt);
    EXPECT_FALSE(client.plan_windows_action("buka notepad", 5s));
    EXPECT_EQ(error_of([&] { client.answer("soalan", {}, 5s); }),
              "Google AI belum disambungkan. Tetapkan GEMINI_API_KEY pada Windows.");
    EXPECT_TRUE(fake.requests().empty());
}

// Every way the service can fail, for both calls: the Malay message, within the time limit, and
// never the key.
class GoogleAIFailure : public GoogleAI, public testing::WithParamInterface<FailureCase> {};

TEST_P(GoogleAIFailure, RaisesItsMessageInTimeWithoutTheKey) {
    const auto &c = GetParam();
    fake.misbehave(c.fault, c.status);
    // Both calls get the same limit; MARGIN is the slack allowed on top before a return counts as
    // late.
    constexpr auto limit = 700ms;
    for (const bool planning : {false, true}) {
        std::string message;
        // The error is caught inside the timed call, so the measured time runs up to the moment
        // the message is in hand.
        EXPECT_LT(orva::test::time_of([&] {
                      message = error_of([&] {
                          if (planning)
                              client.plan_windows_action("buka notepad", limit);
                          else
                              client.answer("soalan", {{"user", "sejarah"}}, limit);
                      });
                  }),
                  limit + orva::test::MARGIN);
        EXPECT_TRUE(orva::test::message_matches(message, c.message));
        EXPECT_EQ(message.find(KEY), std::string::npos) << message;
    }
}

// FaultName turns a row into its test name, which gtest wants unique in the suite and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(EveryFault, GoogleAIFailure, testing::ValuesIn(orva::test::google_ai_failures()),
                         orva::test::FaultName());

TEST_F(GoogleAI, NoServerAndRedirectsFailWithoutCarryingTheKeyAnywhere) {
    std::string origin;
    {
        // The fake lives only for this block while its origin outlives it as a string, which
        // leaves an address that had a server a moment ago and now has none.
        GeminiFake gone;
        origin = gone.origin();
    }
    GoogleAIClient nowhere{"gemini-3.6-flash", origin + GeminiFake::PATH};
    const auto message = error_of([&] { nowhere.answer("soalan", {}, 2s); });
    // Only the beginning is compared. The rest of the message is left open, but it must not hold
    // the key either.
    EXPECT_TRUE(message.starts_with("Google AI tidak dapat dihubungi: ")) << message;
    EXPECT_EQ(message.find(KEY), std::string::npos);

    // A redirect is an error status: following it would hand the key to another host.
    GeminiFake elsewhere;
    // 307 keeps the method and the body, so a client that followed it would repeat the whole POST
    // at the second server. The empty request list there shows that none arrived.
    fake.server().redirect(GeminiFake::PATH, elsewhere.origin() + GeminiFake::PATH, 307);
    EXPECT_EQ(error_of([&] { client.answer("soalan", {}, 2s); }), "Google AI mengembalikan ralat HTTP 307.");
    EXPECT_TRUE(elsewhere.requests().empty());
}

TEST_F(GoogleAI, OddBytesAndHugeRepliesAreStillRead) {
    fake.misbehave(Fault::NonUtf8);
    // Bytes that are not UTF-8 come back as U+FFFD, and the readable text around them is kept.
    EXPECT_EQ(client.answer("soalan", {}, 5s), "caf\uFFFD \uFFFD\uFFFD ok");
    fake.misbehave(Fault::Huge);
    EXPECT_EQ(client.answer("soalan", {}, 20s).size(),
              GeminiFake::HUGE_BYTES - 1); // trimmed: it ends in a space
}

// A long reply stopped at the output limit is asked for its rest, hop by hop: no input again,
// the token and the id of the response it continues.
TEST_F(GoogleAI, AContinuedAnswerComesBackWhole) {
    // The replies are handed out in this order, one per request. The arguments of hop are the
    // text, the response id, the continuation token and the citations; the empty token of the
    // second part ends the chain.
    fake.reply_in_turn(
        {GeminiFake::json_reply(GeminiFake::hop("Bahagian satu.", "int-1", "tok-1", {{"https://a.example/", "A"}})),
         GeminiFake::json_reply(GeminiFake::hop("Bahagian dua.", "int-2", "",
                                                {{"https://a.example/", "A lagi"}, {"https://b.example/", ""}}))});
    // The parts are joined by a line break and their sources merged as if they were one reply: the
    // address named in both is listed once, under the title seen first.
    EXPECT_EQ(client.answer("soalan", {}, 5s), "Bahagian satu.\nBahagian dua.\n\nSumber Google:\n"
                                               "- A: https://a.example/\n"
                                               "- Sumber web: https://b.example/");

    const auto seen = fake.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(orva::test::request_line(seen[1]), "POST /v1beta/interactions");
    EXPECT_EQ(seen[1].headers.at("x-goog-api-key"), KEY);
    const auto body = Json::parse(seen[1].body);
    // The tools are sent again with the continuation, unlike the input. A plan has none to repeat,
    // so its later requests carry three keys, as the next test shows.
    EXPECT_EQ(keys_of(body),
              (std::vector<std::string>{"model", "tools", "continuation_token", "previous_interaction_id"}));
    EXPECT_EQ(body["model"], "gemini-3.6-flash");
    EXPECT_EQ(body["tools"], Json::parse(R"([{"type":"google_search"}])"));
    EXPECT_EQ(body["continuation_token"], "tok-1");
    EXPECT_EQ(body["previous_interaction_id"], "int-1");
}

TEST_F(GoogleAI, AContinuedPlanIsReadWholeAndEachHopNamesTheOneBefore) {
    // No part parses by itself, so the texts have to be joined before the JSON is read. The cuts
    // fall between members, where an added line break does no harm.
    fake.reply_in_turn({GeminiFake::json_reply(GeminiFake::hop(R"({"type":"powershell",)", "int-1", "tok-1")),
                        GeminiFake::json_reply(GeminiFake::hop(R"("description":"Tarikh",)", "int-2", "tok-2")),
                        GeminiFake::json_reply(GeminiFake::hop(R"("script":"Get-Date"})", "int-3"))});
    const auto plan = client.plan_windows_action("tunjuk tarikh", 5s);
    ASSERT_TRUE(plan);
    EXPECT_EQ(*plan, Json::parse(R"({"type":"powershell","description":"Tarikh","script":"Get-Date"})"));

    const auto seen = fake.requests();
    ASSERT_EQ(seen.size(), 3u);
    // Starts at 1 because request 0 is the opening prompt. Request 2 must carry tok-2 and int-2
    // from the reply just before it, not the values of the first part.
    for (std::size_t hop = 1; hop < 3; ++hop) {
        const auto body = Json::parse(seen[hop].body);
        EXPECT_EQ(keys_of(body), (std::vector<std::string>{"model", "continuation_token", "previous_interaction_id"}));
        EXPECT_EQ(body["continuation_token"], "tok-" + std::to_string(hop));
        EXPECT_EQ(body["previous_interaction_id"], "int-" + std::to_string(hop));
    }
}

// Every way a continued reply can end before its rest arrives: the answer is what came, marked
// as cut, within the one limit of the call; a plan is no plan.
struct CutCase {
    // Also the gtest name of the row, so letters, digits and underscores only, and no repeats.
    const char *name;
    std::vector<Reply> replies;
    // The budget of one whole call, shared by its hops.
    std::chrono::milliseconds limit;
    // What answer returns. The plan needs no field, being absent in each row.
    std::string answer;
    // Requests made by one call, including one whose reply came too late or never.
    std::size_t requests;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of CutCase.
// Without it, a failure would print the raw bytes of the struct.
void PrintTo(const CutCase &row, std::ostream *out) {
    *out << row.name;
}

// Builds part n: hop_reply(2, true) has the text "Bahagian 2.", the id int-2 and the token tok-2.
// With more set to false the token is empty and the chain ends there.
Reply hop_reply(int n, bool more, std::chrono::milliseconds delay = {}) {
    const auto id = std::to_string(n);
    return GeminiFake::json_reply(GeminiFake::hop("Bahagian " + id + ".", "int-" + id, more ? "tok-" + id : ""), 200,
                                  delay);
}

const std::vector<CutCase> &cut_cases() {
    // In the first row five replies are waiting but the client stops after four requests, so a
    // service that keeps handing out tokens cannot hold a call open. In HopsOutlastTheLimit the
    // delays add up to 300 + 800 = 1100 ms against a limit of 1000: part 2 gets in, part 3 does
    // not, yet its request was sent and counts, which makes 3.
    static const std::vector<CutCase> rows = {
        {"ServiceKeepsAsking",
         {hop_reply(1, true),
          GeminiFake::json_reply(GeminiFake::hop("Bahagian 2.", "int-2", "tok-2", {{"https://a.example/", "A"}})),
          hop_reply(3, true), hop_reply(4, true), hop_reply(5, true)},
         5000ms,
         "Bahagian 1.\nBahagian 2.\nBahagian 3.\nBahagian 4.\n" + CUT + "\n\nSumber Google:\n- A: https://a.example/",
         4},
        // Each hop alone is well within the limit; together they are not.
        {"HopsOutlastTheLimit",
         {hop_reply(1, true), hop_reply(2, true, 300ms), hop_reply(3, false, 800ms)},
         1000ms,
         "Bahagian 1.\nBahagian 2.\n" + CUT,
         3},
        {"ALaterHopFails",
         {hop_reply(1, true), GeminiFake::json_reply({{"error", "x"}}, 500)},
         5000ms,
         "Bahagian 1.\n" + CUT,
         2},
        {"ALaterHopNeverAnswers", {hop_reply(1, true), hop_reply(2, false, 60000ms)}, 700ms, "Bahagian 1.\n" + CUT, 2},
        {"AskedToContinueWithoutAToken",
         {GeminiFake::json_reply([] {
             // Not the same as passing an empty token, which makes hop build a finished reply.
             // Here the rest of the body still says that more is to come, and the client has
             // nothing to ask for it with.
             auto body = GeminiFake::hop("Bahagian 1.", "int-1", "tok-1");
             body.erase("continuation_token");
             return body;
         }())},
         5000ms,
         "Bahagian 1.\n" + CUT,
         1},
    };
    return rows;
}

class GoogleAICut : public GoogleAI, public testing::WithParamInterface<CutCase> {};

// Once some text has arrived, a later failure no longer raises; it only marks the answer as cut.
TEST_P(GoogleAICut, AnswerSaysItIsCutAndPlanIsAbsent) {
    const auto &row = GetParam();
    fake.reply_in_turn(row.replies);
    std::string answer;
    EXPECT_LT(orva::test::time_of([&] { answer = client.answer("soalan", {}, row.limit); }),
              row.limit + orva::test::MARGIN);
    EXPECT_EQ(answer, row.answer);
    EXPECT_EQ(fake.requests().size(), row.requests);

    // Loaded again because the first call has used replies up, and may have left some over, as the
    // first row leaves one.
    fake.reply_in_turn(row.replies);
    std::optional<Json> plan;
    EXPECT_LT(orva::test::time_of([&] { plan = client.plan_windows_action("buka notepad", row.limit); }),
              row.limit + orva::test::MARGIN);
    EXPECT_FALSE(plan);
    // The fake counts over both calls, so planning must make as many requests as answering did: 4
    // + 4 = 8 for ServiceKeepsAsking.
    EXPECT_EQ(fake.requests().size(), 2 * row.requests);
}

INSTANTIATE_TEST_SUITE_P(Continuation, GoogleAICut, testing::ValuesIn(cut_cases()),
                         [](const testing::TestParamInfo<CutCase> &info) { return std::string(info.param.name); });

// The counterpart of ALaterHopFails. There the first part had text to show; here it is empty, so
// the 429 of the second hop comes through as the quota message, for a plan as well.
TEST_F(GoogleAI, ALaterHopFailingBeforeAnyTextIsTheError) {
    for (const bool planning : {false, true}) {
        fake.reply_in_turn({GeminiFake::json_reply(GeminiFake::hop("", "int-1", "tok-1")),
                            GeminiFake::json_reply({{"error", "x"}}, 429)});
        EXPECT_EQ(error_of([&] {
                      if (planning)
                          client.plan_windows_action("buka notepad", 5s);
                      else
                          client.answer("soalan", {}, 5s);
                  }),
                  "Kuota Google AI telah dicapai. Cuba lagi kemudian.");
    }
}

// The service answers a wrong key with 400; only the reason in its error details says so.
TEST_F(GoogleAI, A400NamesTheKeyOnlyWhenTheBodySaysTheKeyIsInvalid) {
    const std::string invalid_key =
        R"({"error":{"code":400,"message":"API key not valid. Please pass a valid API key.","status":)"
        R"("INVALID_ARGUMENT","details":[{"@type":"type.googleapis.com/google.rpc.ErrorInfo","reason":)"
        R"("API_KEY_INVALID","domain":"googleapis.com","metadata":{"service":"generativelanguage.googleapis.com"}}]}})";
    const std::string http_400 = "Google AI mengembalikan ralat HTTP 400.";
    struct Case {
        const char *why;
        std::string body;
        std::string message;
    };
    // The rows move the reason about. As the second entry of the details it still counts; directly
    // under error, or as the bare text of a body that is not JSON, it does not. Searching the body
    // for API_KEY_INVALID would therefore fail the last two rows.
    for (const auto &c : std::vector<Case>{
             {"invalid key", invalid_key, KEY_MESSAGE},
             {"reason after another detail",
              R"({"error":{"code":400,"details":[{"@type":"type.googleapis.com/google.rpc.Help"},)"
              R"({"reason":"API_KEY_INVALID"}]}})",
              KEY_MESSAGE},
             {"another reason",
              R"({"error":{"code":400,"message":"User location is not supported for the API use.","status":)"
              R"("FAILED_PRECONDITION","details":[{"reason":"LOCATION_NOT_SUPPORTED"}]}})",
              http_400},
             {"no details", R"({"error":{"code":400,"message":"Invalid JSON payload received."}})", http_400},
             {"reason outside the details", R"({"error":{"code":400,"reason":"API_KEY_INVALID"}})", http_400},
             {"not JSON", "API_KEY_INVALID", http_400},
         }) {
        // Adds the row's label to a failure, since the checks below do not show which body was
        // served.
        SCOPED_TRACE(c.why);
        fake.server().serve(GeminiFake::PATH, c.body, 400, "application/json");
        EXPECT_EQ(error_of([&] { client.answer("soalan", {}, 5s); }), c.message);
        EXPECT_EQ(error_of([&] { client.plan_windows_action("buka notepad", 5s); }), c.message);
    }
}

} // namespace
