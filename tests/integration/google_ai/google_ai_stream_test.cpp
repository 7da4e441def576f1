/*
 * Runs GoogleAIClient against a local fake of the Gemini service and holds its streamed answers to
 * the unstreamed ones. A test first sets the fake's replies, pace or fault, then calls the client,
 * which passes text to a recorder and returns the whole answer or throws. An answer may span
 * several requests, here called hops, where a reply that carries a token makes the client ask for
 * more. Stops and time limits are measured against the clock, so the delays chosen in the tests
 * matter.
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
#include "tests/support/streamed_client.hpp"

// The cloud answer streamed: the same return value as unstreamed, its text handed over piece by
// piece as it arrives, and a stop that abandons the request at once.
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;
using orva::GoogleAIClient;
using orva::test::error_in_time;
using orva::test::error_of;
using orva::test::FailureCase;
using orva::test::Fault;
using orva::test::GeminiFake;
using orva::test::Pace;
using orva::test::StopLater;
using orva::test::time_stopped;
using Pieces = orva::test::PieceRecorder;
using Reply = orva::test::LoopbackHttpServer::Reply;

const std::string KEY = "AIzaORVA-SECRET-KEY-7f3c9e1d";
// Expected at the end of the text when an answer is cut short, whether by the time limit or by the
// number of hops.
const std::string CUT = "(Jawapan terpotong: had masa Google AI tamat.)";

class GoogleAIStream : public testing::Test {
  protected:
    // The order of these members matters: the client is built last, from the address of the
    // running fake and with the key variables already set.
    GeminiFake fake;
    orva::test::ScopedEnv env{{"GOOGLE_API_KEY", KEY}, {"GEMINI_API_KEY", std::nullopt}};
    GoogleAIClient client{"gemini-3.6-flash", fake.origin() + GeminiFake::PATH};

    // The answer streamed, with a time limit far beyond any check here.
    orva::test::StreamedCall streamed() {
        // The returned call holds this fixture's pointer, so it must not be used after the test
        // ends.
        return [this](const orva::TextPieces &pieces, const orva::StopSignal *stop) {
            return client.answer("soalan", {}, 90s, pieces, stop);
        };
    }
};

// Builds one reply of a chain. With n = 2 and more set, it carries the id "int-2" and the token
// "tok-2"; without more the token is empty, which marks the last hop. The delay holds the reply
// back.
Reply hop_reply(const std::string &text, int n, bool more, std::vector<GeminiFake::Citation> citations = {},
                std::chrono::milliseconds delay = {}) {
    const auto id = std::to_string(n);
    return GeminiFake::json_reply(GeminiFake::hop(text, "int-" + id, more ? "tok-" + id : "", std::move(citations)),
                                  200, delay);
}

// The quotes, dashes and the signs for "about" and the euro take three bytes each in UTF-8 and the
// emoji four, so small writes can split them.
const std::string MALAY =
    "Selamat pagi! \u2018Kuala Lumpur\u2019 \u2014 ibu negara Malaysia \u2014 terletak di "
    "pertemuan Sungai Klang dan Sungai Gombak. Harga teh tarik: RM2 \u2248 \u20ac0.40 \U0001F375.";

// One scripted conversation and its two expected results. The answer and the text differ when
// there are sources or a cut note, because those are returned but not handed over as pieces.
struct StreamCase {
    const char *name;
    std::vector<Reply> replies;
    Pace pace;
    std::chrono::milliseconds limit;
    std::string answer; // what both calls return
    std::string text;   // the pieces put together
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of StreamCase.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const StreamCase &row, std::ostream *out) {
    *out << row.name;
}

// The citation rows fix how sources are listed: a repeated address keeps its first title ("Laman
// A", not "Ulang"), an empty title becomes "Sumber web", and the list ends after five, so "F" is
// missing. A blank part adds no text, yet its citations still count.
const std::vector<StreamCase> &stream_cases() {
    // Two rows are cut short. With five replies ready, the client stops after four hops although
    // the fourth still offers a token. With a limit of 1000 ms, the delays of 300 ms and 900 ms
    // add up to 1200 ms, so the third hop cannot finish and the first two parts are kept.
    static const std::vector<StreamCase> rows = {
        {"Short",
         {hop_reply("Kuala Lumpur ialah ibu negara Malaysia.", 1, false)},
         {.characters = 5, .every = 2ms},
         5000ms,
         "Kuala Lumpur ialah ibu negara Malaysia.",
         "Kuala Lumpur ialah ibu negara Malaysia."},
        {"ParagraphsWithCitations",
         {GeminiFake::json_reply(GeminiFake::interaction(
             {{"\n  Perenggan satu:\n\n- butir pertama\n- butir kedua  \n",
               {{"https://a.example/", "Laman A"}, {"https://b.example/", ""}}},
              {"   ", {{"https://a.example/", "Ulang"}, {"https://c.example/", "C"}}},
              {"", {{"https://d.example/", "D"}}},
              {"Perenggan dua.\n\nPerenggan tiga.", {{"https://e.example/", "E"}, {"https://f.example/", "F"}}}}))},
         {.characters = 3, .every = 1ms},
         5000ms,
         "Perenggan satu:\n\n- butir pertama\n- butir kedua\nPerenggan dua.\n\nPerenggan tiga.\n\nSumber Google:\n"
         "- Laman A: https://a.example/\n- Sumber web: https://b.example/\n- C: https://c.example/\n"
         "- D: https://d.example/\n- E: https://e.example/",
         "Perenggan satu:\n\n- butir pertama\n- butir kedua\nPerenggan dua.\n\nPerenggan tiga."},
        {"ContinuedInASecondHop",
         {hop_reply("Bahagian satu.", 1, true, {{"https://a.example/", "A"}}),
          hop_reply("Bahagian dua.", 2, false, {{"https://a.example/", "A lagi"}, {"https://b.example/", ""}})},
         {.characters = 4, .every = 1ms},
         5000ms,
         "Bahagian satu.\nBahagian dua.\n\nSumber Google:\n- A: https://a.example/\n- Sumber web: https://b.example/",
         "Bahagian satu.\nBahagian dua."},
        {"CutAfterTheLastHop",
         {hop_reply("Bahagian 1.", 1, true), hop_reply("Bahagian 2.", 2, true, {{"https://a.example/", "A"}}),
          hop_reply("Bahagian 3.", 3, true), hop_reply("Bahagian 4.", 4, true), hop_reply("Bahagian 5.", 5, true)},
         {.characters = 6},
         5000ms,
         "Bahagian 1.\nBahagian 2.\nBahagian 3.\nBahagian 4.\n" + CUT + "\n\nSumber Google:\n- A: https://a.example/",
         "Bahagian 1.\nBahagian 2.\nBahagian 3.\nBahagian 4."},
        // The third hop has not begun when the limit runs out.
        {"CutByTheTimeLimit",
         {hop_reply("Bahagian 1.", 1, true), hop_reply("Bahagian 2.", 2, true, {}, 300ms),
          hop_reply("Bahagian 3.", 3, false, {}, 900ms)},
         {.characters = 4},
         1000ms,
         "Bahagian 1.\nBahagian 2.\n" + CUT,
         "Bahagian 1.\nBahagian 2."},
        // Three characters a piece, and each piece's event in writes of five bytes: the multi-byte
        // characters reach the client cut in two.
        {"MalayCutAcrossWrites",
         {hop_reply(MALAY, 1, false)},
         {.characters = 3, .write_bytes = 5},
         10000ms,
         MALAY,
         MALAY},
    };
    return rows;
}

class GoogleAIStreamAnswer : public GoogleAIStream, public testing::WithParamInterface<StreamCase> {};

TEST_P(GoogleAIStreamAnswer, IsTheUnstreamedAnswerAndItsTextComesInPieces) {
    const auto &row = GetParam();
    fake.pace(row.pace);
    fake.reply_in_turn(row.replies);
    const auto whole = client.answer("soalan", {{"user", "sejarah"}}, row.limit);
    EXPECT_EQ(whole, row.answer);
    // Taken before the second call, because the fake keeps adding to the same list. Its size later
    // tells where the streamed requests begin.
    const auto unstreamed = fake.requests();

    // The same replies are queued afresh, so both calls meet the same hops.
    fake.reply_in_turn(row.replies);
    Pieces got;
    orva::StopSignal stop;
    const auto streamed = client.answer("soalan", {{"user", "sejarah"}}, row.limit, got.receiver(), &stop);
    EXPECT_EQ(streamed, whole);
    EXPECT_EQ(got.together(), row.text);
    // What was shown must be the beginning of what is returned, so that sources or a cut note can
    // simply be added after it.
    EXPECT_TRUE(streamed.starts_with(got.together()));
    orva::test::expect_pieces_fit_to_show(got, row.pace.characters > 0);

    // The same requests, each asking for a stream.
    const auto all = fake.requests();
    const std::vector streamed_requests(all.begin() + static_cast<std::ptrdiff_t>(unstreamed.size()), all.end());
    // Must hold before the loop, which uses the same index for both lists.
    ASSERT_EQ(streamed_requests.size(), unstreamed.size());
    for (std::size_t i = 0; i < unstreamed.size(); ++i) {
        // The ordered JSON type keeps the keys as they were sent and puts a new one last. The
        // comparison is therefore exact: the streamed body is the unstreamed one with "stream"
        // added at its end.
        auto asked = Json::parse(unstreamed[i].body);
        EXPECT_FALSE(asked.contains("stream"));
        asked["stream"] = true;
        EXPECT_EQ(streamed_requests[i].body, asked.dump());
        EXPECT_EQ(streamed_requests[i].headers.at("x-goog-api-key"), KEY);
    }
}

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Answers, GoogleAIStreamAnswer, testing::ValuesIn(stream_cases()),
                         [](const testing::TestParamInfo<StreamCase> &info) { return std::string(info.param.name); });

// Comparing the final texts would not notice a client that collects the whole body before handing
// it over. Only the arrival times show that.
TEST_F(GoogleAIStream, PiecesArriveLongBeforeTheAnswerEnds) {
    // About 120 characters, 4 every 30 ms: close to a second from the first piece to the last.
    const std::string text = "Menara Berkembar Petronas siap pada tahun 1998 dan pernah menjadi bangunan tertinggi "
                             "di dunia sehingga tahun 2004.";
    fake.reply_text(text);
    orva::test::expect_pieces_long_before_the_end(fake, text, [&](const auto &pieces, const auto *stop) {
        return client.answer("soalan", {}, 10s, pieces, stop);
    });
}

TEST_F(GoogleAIStream, AStopAbandonsASlowStreamAtOnce) {
    std::string text;
    // Forty sentences give nearly 1200 characters, enough for the stream to be still running when
    // the stop comes.
    for (int i = 0; i < 40; ++i)
        text += "Ayat " + std::to_string(i) + " jawapan yang panjang. ";
    fake.reply_text(text);
    // The call's own limit is 90 s, so an early end can only come from the stop.
    orva::test::expect_a_stop_abandons_a_slow_stream(fake, text, streamed());
}

// No data arrives here, so the client must notice the stop while it waits and not merely between
// two pieces.
TEST_F(GoogleAIStream, AStopEndsTheWaitForAServiceThatNeverAnswers) {
    orva::test::expect_a_stop_ends_the_wait_for_silence(fake, streamed());
}

TEST_F(GoogleAIStream, AStopAskedBeforehandSendsNothing) {
    orva::StopSignal stop;
    // Requested before the call, so the client has to look at the signal before it sends. The
    // fake's empty request list proves that it did.
    stop.request();
    Pieces got;
    EXPECT_THROW(client.answer("soalan", {}, 5s, got.receiver(), &stop), orva::Stopped);
    EXPECT_TRUE(fake.requests().empty());
}

// A stop between two hops ends the answer too.
TEST_F(GoogleAIStream, AStopDuringALaterHopIsAStop) {
    // The first hop comes at once and the second is held for 60 s, so the stop at 500 ms falls
    // into the wait for the second.
    fake.reply_in_turn({hop_reply("Bahagian satu.", 1, true), hop_reply("Bahagian dua.", 2, false, {}, 60s)});
    Pieces got;
    orva::StopSignal stop;
    StopLater later(stop, 500ms);
    const auto raised = time_stopped([&] { client.answer("soalan", {}, 90s, got.receiver(), &stop); });
    // Measured from the moment of the stop, not from the start of the call.
    EXPECT_LT(raised - later.at, 100ms);
    // The line break that joins two hops is not handed over until the second one has text.
    EXPECT_EQ(got.together(), "Bahagian satu.");
}

TEST_F(GoogleAIStream, AStallIsTheUnstreamedTimeOut) {
    // The delay of 60 s lies far beyond the 700 ms limit, so both calls must end by their own
    // time-out.
    fake.reply_in_turn({hop_reply("Lewat.", 1, false, {}, 60s)});
    constexpr auto limit = 700ms;
    const auto unstreamed = error_in_time([&] { client.answer("soalan", {}, limit); }, limit);
    Pieces got;
    const auto streamed = error_in_time([&] { client.answer("soalan", {}, limit, got.receiver()); }, limit);
    EXPECT_TRUE(orva::test::message_matches(unstreamed, "Google AI tidak dapat dihubungi: Operation timed out..."));
    EXPECT_TRUE(orva::test::message_matches(streamed, "Google AI tidak dapat dihubungi: Operation timed out..."));
    // Nothing arrived before the limit, so nothing may have been shown.
    EXPECT_TRUE(got.pieces.empty());
}

// A stream that stalls after some text fails as a time-out does without streaming: the shown
// beginning is no answer, and the cascade goes on to the local model.
TEST_F(GoogleAIStream, AStreamThatStallsAfterSomeTextTimesOut) {
    fake.reply_text("Satu dua tiga empat lima enam tujuh lapan.");
    // The first nine characters are "Satu dua " with its trailing space, and then the stream is
    // silent for 60 s. The recorder gets "Satu dua": the space is held back, since a returned
    // answer has no blanks at its end.
    fake.pace({.characters = 9, .every = 60s});
    Pieces got;
    const auto error = error_in_time([&] { client.answer("soalan", {}, 800ms, got.receiver()); }, 800ms);
    EXPECT_EQ(got.together(), "Satu dua");
    EXPECT_TRUE(orva::test::message_matches(error, "Google AI tidak dapat dihubungi: Operation timed out..."));
}

// Sends the given body as an event stream exactly as written, so a test can choose line ends,
// comments and broken events itself.
Reply events(const std::string &body) {
    return Reply{200, body, "text/event-stream", {}};
}

// The unstreamed message is fixed first, and each broken stream below must then give the very same
// one, whether an event is damaged, the end is missing or there are no events.
TEST_F(GoogleAIStream, AMalformedStreamIsTheUnstreamedMalformedBody) {
    const std::string malformed = "Google AI tidak dapat dihubungi: jawapan bukan JSON yang sah";
    fake.misbehave(Fault::Malformed);
    EXPECT_EQ(error_of([&] { client.answer("soalan", {}, 5s); }), malformed);
    for (const auto &body : {
             // An event whose data is not JSON.
             std::string("event: interaction.created\ndata: {\"interaction\":{\"id\":\"i\"}}\n\n"
                         "event: step.start\ndata: {\"index\":0,\"step\":{\"type\":\"model_output\"\n\n"),
             // A stream that ends before the interaction is complete.
             std::string("event: step.start\ndata: {\"event_type\":\"step.start\",\"index\":0,"
                         "\"step\":{\"type\":\"model_output\"}}\n\n"),
             // Not events at all.
             std::string("bukan aliran"),
             std::string(),
         }) {
        // Names the body in a failure message, as the checks in this loop share one line.
        SCOPED_TRACE(body);
        fake.misbehave(Fault::Status, 200);
        // The handler takes its own copy of the body, because it stays installed after the loop's
        // list is gone.
        fake.server().override_all([body](const auto &) { return events(body); });
        Pieces got;
        EXPECT_EQ(error_of([&] { client.answer("soalan", {}, 5s, got.receiver()); }), malformed);
    }
}

TEST_F(GoogleAIStream, AnErrorEventIsAnError) {
    // The error arrives inside a stream with status 200, so the status alone does not reveal it.
    // Its message repeats the key, which must come out as "***".
    fake.server().override_all([](const auto &) {
        return events("event: interaction.created\ndata: {\"event_type\":\"interaction.created\","
                      "\"interaction\":{\"id\":\"i\",\"status\":\"in_progress\"}}\n\n"
                      "event: error\ndata: {\"event_type\":\"error\",\"error\":{\"code\":\"overloaded\","
                      "\"message\":\"The model is overloaded. " +
                      KEY + "\"}}\n\n");
    });
    Pieces got;
    EXPECT_EQ(error_of([&] { client.answer("soalan", {}, 5s, got.receiver()); }),
              "Google AI mengembalikan ralat: The model is overloaded. ***");
}

// Events as the service writes them beyond what the fake sends: text in the step's start, no
// index, comments and a stream with CRLF line ends.
TEST_F(GoogleAIStream, EventsAreReadAsTheServiceMayWriteThem) {
    // The answer is put together from "Awal " in the start of step 1 and "dan akhir." in a delta
    // without an index, which belongs to the step in progress. The thought "fikir" must not
    // appear, the annotation must become a source, and the closing [DONE], which is not JSON, must
    // not count as malformed.
    fake.server().override_all([](const auto &) {
        return events(": keep-alive\r\n\r\n"
                      "event: interaction.created\r\ndata: {\"event_type\":\"interaction.created\","
                      "\"interaction\":{\"id\":\"int-9\",\"status\":\"in_progress\"}}\r\n\r\n"
                      "event: step.start\r\ndata: {\"event_type\":\"step.start\",\"index\":0,"
                      "\"step\":{\"type\":\"thought\"}}\r\n\r\n"
                      "event: step.delta\r\ndata: {\"event_type\":\"step.delta\",\"index\":0,"
                      "\"delta\":{\"type\":\"thought_summary\",\"content\":{\"type\":\"text\",\"text\":\"fikir\"}}}"
                      "\r\n\r\n"
                      "event: step.start\r\ndata: {\"event_type\":\"step.start\",\"index\":1,"
                      "\"step\":{\"type\":\"model_output\",\"content\":[{\"type\":\"text\",\"text\":\"Awal \"}]}}"
                      "\r\n\r\n"
                      "event: step.delta\r\ndata: {\"event_type\":\"step.delta\","
                      "\"delta\":{\"type\":\"text\",\"text\":\"dan akhir.\"}}\r\n\r\n"
                      "event: step.delta\r\ndata: {\"event_type\":\"step.delta\",\"index\":1,"
                      "\"delta\":{\"type\":\"text_annotation_delta\",\"annotations\":[{\"type\":\"url_citation\","
                      "\"url\":\"https://a.example/\",\"title\":\"A\"}]}}\r\n\r\n"
                      "event: step.stop\r\ndata: {\"event_type\":\"step.stop\",\"index\":1}\r\n\r\n"
                      "event: interaction.status_update\r\ndata: {\"event_type\":\"interaction.status_update\","
                      "\"interaction_id\":\"int-9\",\"status\":\"completed\"}\r\n\r\n"
                      "event: interaction.completed\r\ndata: {\"event_type\":\"interaction.completed\","
                      "\"interaction\":{\"id\":\"int-9\",\"status\":\"completed\"}}\r\n\r\n"
                      "event: done\r\ndata: [DONE]\r\n\r\n");
    });
    Pieces got;
    EXPECT_EQ(client.answer("soalan", {}, 5s, got.receiver()),
              "Awal dan akhir.\n\nSumber Google:\n- A: https://a.example/");
    EXPECT_EQ(got.together(), "Awal dan akhir.");
}

// A service that answers a streamed request whole is read whole.
TEST_F(GoogleAIStream, AServiceThatAnswersWholeIsStillRead) {
    // The reply is plain JSON although a stream was asked for. Its text still reaches the
    // receiver, without the blanks around it.
    fake.server().override_all([](const auto &) {
        return GeminiFake::json_reply(GeminiFake::interaction({{" Satu jawapan. ", {}}}));
    });
    Pieces got;
    EXPECT_EQ(client.answer("soalan", {}, 5s, got.receiver()), "Satu jawapan.");
    // Checked before the next call, which adds its pieces to the same recorder.
    EXPECT_EQ(got.together(), "Satu jawapan.");
    fake.misbehave(Fault::NonUtf8);
    // Bytes that are not valid UTF-8 become replacement characters instead of making the answer
    // fail.
    EXPECT_EQ(client.answer("soalan", {}, 5s, got.receiver()), "caf\uFFFD \uFFFD\uFFFD ok");
}

// Every way the service can fail, streamed: the unstreamed message, in time, without the key.
class GoogleAIStreamFailure : public GoogleAIStream, public testing::WithParamInterface<FailureCase> {};

// The short limit also bounds the faults in which the service stays silent or sends too slowly, so
// those rows end by time-out.
TEST_P(GoogleAIStreamFailure, RaisesTheUnstreamedMessage) {
    constexpr auto limit = 700ms;
    const auto message =
        orva::test::expect_streamed_failure(fake, GetParam(), limit, [&](const auto &pieces, const auto *stop) {
            return client.answer("soalan", {{"user", "sejarah"}}, limit, pieces, stop);
        });
    // The message may be shown to the user, so the key must not be in it for any of the faults.
    EXPECT_EQ(message.find(KEY), std::string::npos) << message;
}

// Takes its rows from the shared table, so a fault added there is tested here as well.
INSTANTIATE_TEST_SUITE_P(EveryFault, GoogleAIStreamFailure, testing::ValuesIn(orva::test::google_ai_failures()),
                         orva::test::FaultName());

// The planner is never streamed.
TEST_F(GoogleAIStream, ThePlannerAsksForNoStream) {
    fake.reply_text(R"({"type":"answer"})");
    EXPECT_TRUE(client.plan_windows_action("buka notepad", 5s));
    // Looks for the key itself: the field must be absent, not merely false. The last request is
    // the planner's, the only call made in this test.
    EXPECT_FALSE(Json::parse(fake.requests().back().body).contains("stream"));
}

} // namespace
