/*
 * Scripts a loopback fake with a reply, a pace or a fault, then calls chat with a piece receiver
 * and often a stop signal. The tests compare the returned text, the recorded pieces joined
 * together and the error raised. Where both ways of calling must agree, the unstreamed call or its
 * known message gives the expected value. Shared checks are left to support helpers, which take
 * the chat as a function and pass in their own pieces and stop.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "orva/ollama/ollama_client.hpp"
#include "tests/integration/ollama/ollama_failures.hpp"
#include "tests/support/ollama_fake.hpp"
#include "tests/support/streamed_client.hpp"

// The local model's reply streamed: the same return value as unstreamed, its text handed over
// piece by piece as it arrives, and a stop that abandons the request at once.
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;
using orva::OllamaClient;
using orva::test::error_in_time;
using orva::test::error_of;
using orva::test::FailureCase;
using orva::test::Fault;
using orva::test::OllamaFake;
using orva::test::Pace;
using orva::test::StopLater;
using orva::test::time_stopped;
using Pieces = orva::test::PieceRecorder;
using Reply = orva::test::LoopbackHttpServer::Reply;

const std::vector<orva::ChatMessage> MESSAGES{{"system", "Jawab ringkas."}, {"user", "Siapa pengasas Melaka?"}};

class OllamaStream : public testing::Test {
  protected:
    OllamaFake fake;
    // Needs the fake's origin, so it must stay declared after fake: members are built in
    // declaration order.
    OllamaClient client{fake.origin(), "qwen2.5:3b"};

    // The chat streamed, with a time limit far beyond any check here.
    orva::test::StreamedCall streamed() {
        // Captures this, so the returned call must not outlive the fixture.
        return [this](const orva::TextPieces &pieces, const orva::StopSignal *stop) {
            return client.chat(MESSAGES, 120s, 256, pieces, stop);
        };
    }
};

struct StreamCase {
    const char *name;
    std::string content; // what the model says
    Pace pace;
    std::string reply; // what both calls return, and the pieces put together
};

// gtest finds this by argument-dependent lookup and prints the row's name in a failure instead of
// its raw bytes.
void PrintTo(const StreamCase &row, std::ostream *out) {
    *out << row.name;
}

const std::vector<StreamCase> &stream_cases() {
    static const std::vector<StreamCase> rows = {
        {"Short", "Melaka diasaskan oleh Parameswara.", {.characters = 4}, "Melaka diasaskan oleh Parameswara."},
        {"WhiteSpaceAround",
         "\n\n  Melaka diasaskan\u00a0oleh Parameswara \n\n pada tahun 1400.  \n",
         {.characters = 2},
         "Melaka diasaskan\u00a0oleh Parameswara \n\n pada tahun 1400."},
        {"OnePiece", "Satu.", {}, "Satu."},
        {"Nothing", "", {.characters = 3}, ""},
        // Three characters a piece, and each line in writes of five bytes: the multi-byte
        // characters reach the client cut.
        {"MalayCutAcrossWrites",
         "\u2018Hang Tuah\u2019 \u2014 laksamana Melaka \u2014 berkata: \u201cTak Melayu hilang di dunia\u201d "
         "\U0001F1F2\U0001F1FE \u2248 \u20ac\u00e9.",
         {.characters = 3, .write_bytes = 5},
         "\u2018Hang Tuah\u2019 \u2014 laksamana Melaka \u2014 berkata: \u201cTak Melayu hilang di dunia\u201d "
         "\U0001F1F2\U0001F1FE \u2248 \u20ac\u00e9."},
    };
    return rows;
}

class OllamaStreamReply : public OllamaStream, public testing::WithParamInterface<StreamCase> {};

// Asks for the same scripted reply twice, whole and then streamed, and holds the second call to
// the first in text, pieces and request.
TEST_P(OllamaStreamReply, IsTheUnstreamedReplyAndComesInPieces) {
    const auto &row = GetParam();
    fake.chat_reply(row.content);
    fake.pace(row.pace);
    // No length is given here while the streamed call gives 256; the body comparison below passes
    // only if the default sends that same number.
    const auto whole = client.chat(MESSAGES, 5s);
    EXPECT_EQ(whole, row.reply);

    Pieces got;
    orva::StopSignal stop;
    const auto streamed = client.chat(MESSAGES, 10s, 256, got.receiver(), &stop);
    EXPECT_EQ(streamed, whole);
    EXPECT_EQ(got.together(), streamed);
    // The flag is true when the row cuts its text and the reply is over ten bytes: "Short" has 34
    // and gives true, while "Satu." with five and the empty reply give false.
    orva::test::expect_pieces_fit_to_show(got, row.pace.characters > 0 && row.reply.size() > 10);

    // The same body, but for "stream".
    const auto seen = fake.requests();
    ASSERT_EQ(seen.size(), 2u);
    auto unstreamed = Json::parse(seen[0].body);
    EXPECT_EQ(unstreamed["stream"], false);
    // ordered_json keeps the keys in the order they were sent, so after this one change the dump
    // can be compared as text. A type that sorts its keys would break the comparison.
    unstreamed["stream"] = true;
    EXPECT_EQ(seen[1].body, unstreamed.dump());
}

INSTANTIATE_TEST_SUITE_P(Replies, OllamaStreamReply, testing::ValuesIn(stream_cases()),
                         [](const testing::TestParamInfo<StreamCase> &info) { return std::string(info.param.name); });

TEST_F(OllamaStream, PiecesArriveLongBeforeTheReplyEnds) {
    const std::string text = "Kesultanan Melayu Melaka diasaskan sekitar tahun 1400 dan menjadi pelabuhan "
                             "dagang yang penting di Selat Melaka.";
    fake.chat_reply(text);
    orva::test::expect_pieces_long_before_the_end(fake, text, [&](const auto &pieces, const auto *stop) {
        return client.chat(MESSAGES, 10s, 256, pieces, stop);
    });
}

TEST_F(OllamaStream, AStopAbandonsASlowReplyAtOnce) {
    std::string text;
    // Forty numbered sentences of 38 or 39 bytes make 1550 bytes, so that text is still arriving
    // when the stop comes.
    for (int i = 0; i < 40; ++i)
        text += "Ayat " + std::to_string(i) + " jawapan tempatan yang panjang. ";
    fake.chat_reply(text);
    orva::test::expect_a_stop_abandons_a_slow_stream(fake, text, streamed());
}

TEST_F(OllamaStream, AStopEndsTheWaitForAServerThatNeverAnswers) {
    // With the 120 s limit in streamed(), a quick return comes from the stop and not from a
    // time-out.
    orva::test::expect_a_stop_ends_the_wait_for_silence(fake, streamed());
}

// Without pieces, a stop still abandons the request.
TEST_F(OllamaStream, AnUnstreamedChatStopsToo) {
    fake.misbehave(Fault::NeverAnswer);
    orva::StopSignal stop;
    StopLater later(stop, 300ms);
    const auto raised = time_stopped([&] { client.chat(MESSAGES, 120s, 256, {}, &stop); });
    // Measured from the moment of the stop, not from the start of the call: raised about 300 ms
    // in, it must end the call before about 400 ms.
    EXPECT_LT(raised - later.at, 100ms);
}

TEST_F(OllamaStream, AStallIsTheUnstreamedTimeOut) {
    fake.chat_reply("Lewat.");
    // A first delay of 60 s against a limit of 700 ms: the limit runs out before any text is sent,
    // so no piece may be recorded.
    fake.pace({.first = 60s});
    constexpr auto limit = 700ms;
    Pieces got;
    const auto message = error_in_time([&] { client.chat(MESSAGES, limit, 256, got.receiver()); }, limit);
    EXPECT_TRUE(orva::test::message_matches(message, "Ollama tidak dapat dihubungi: Operation timed out..."));
    EXPECT_TRUE(got.pieces.empty());
}

// Sends the body exactly as given, so a test can leave out a line end or cut an object short.
Reply lines(const std::string &body) {
    return Reply{200, body, "application/x-ndjson", {}};
}

TEST_F(OllamaStream, AMalformedLineIsTheUnstreamedMalformedBody) {
    const std::string malformed = "Ollama tidak dapat dihubungi: jawapan bukan JSON yang sah";
    fake.misbehave(Fault::Malformed);
    EXPECT_EQ(error_of([&] { client.chat(MESSAGES, 5s); }), malformed);
    for (const auto &body : {
             // This body holds one good line before the cut one: text already received must not
             // turn the failure into a short reply.
             std::string("{\"message\":{\"content\":\"Sat\"},\"done\":false}\n{\"message\":{\"content\":\"u\n"),
             std::string("bukan JSON\n"),
             std::string("\n\n"),
             std::string(),
         }) {
        SCOPED_TRACE(body);
        // Copies the text, as the handler stays with the server after this turn of the loop.
        fake.server().override_all([body](const auto &) { return lines(body); });
        Pieces got;
        EXPECT_EQ(error_of([&] { client.chat(MESSAGES, 5s, 256, got.receiver()); }), malformed);
    }
}

TEST_F(OllamaStream, AnErrorLineIsAnError) {
    fake.server().override_all([](const auto &) {
        return lines("{\"message\":{\"role\":\"assistant\",\"content\":\"Satu \"},\"done\":false}\n"
                     "{\"error\":\"model runner has unexpectedly stopped\"}\n");
    });
    Pieces got;
    EXPECT_EQ(error_of([&] { client.chat(MESSAGES, 5s, 256, got.receiver()); }),
              "Ollama mengembalikan ralat: model runner has unexpectedly stopped");
    // The text before the error has been handed over, but not its last space, which would be
    // trimmed from a finished reply.
    EXPECT_EQ(got.together(), "Satu");
}

// What follows the "done" line is not read; a reply that ends without one is what came.
TEST_F(OllamaStream, TheDoneLineEndsTheReply) {
    fake.server().override_all([](const auto &) {
        return lines("{\"message\":{\"content\":\"Satu\"},\"done\":false}\r\n"
                     "{\"message\":{\"content\":\" dua\"},\"done\":true}\r\n"
                     "{\"message\":{\"content\":\" tiga\"},\"done\":false}\r\n");
    });
    Pieces got;
    EXPECT_EQ(client.chat(MESSAGES, 5s, 256, got.receiver()), "Satu dua");
    EXPECT_EQ(got.together(), "Satu dua");
    fake.server().override_all([](const auto &) { return lines("{\"message\":{\"content\":\"Satu\"}}"); });
    // The recorder still holds the pieces of the first chat, so only the return value is checked.
    EXPECT_EQ(client.chat(MESSAGES, 5s, 256, got.receiver()), "Satu");
}

// A server that answers a streamed chat whole is read whole.
TEST_F(OllamaStream, AServerThatAnswersWholeIsStillRead) {
    // A body without a message, or one that is no object at all, gives an empty reply and no
    // error; a whole reply is still trimmed and handed to the receiver.
    for (const auto &[body, reply] : std::vector<std::pair<std::string, std::string>>{
             {R"({"done":true})", ""},
             {R"([1,2])", ""},
             {R"({"message":{"content":" Satu. "},"done":true})", "Satu."}}) {
        fake.server().serve("/api/chat", body, 200, "application/json");
        Pieces got;
        EXPECT_EQ(client.chat(MESSAGES, 5s, 256, got.receiver()), reply) << body;
        EXPECT_EQ(got.together(), reply);
    }
    fake.misbehave(Fault::NonUtf8);
    Pieces got;
    // Bytes that are not valid UTF-8 come back as U+FFFD, three of them here, instead of raising
    // an error.
    EXPECT_EQ(client.chat(MESSAGES, 5s, 256, got.receiver()), "caf\uFFFD \uFFFD\uFFFD ok");
}

class OllamaStreamFailure : public OllamaStream, public testing::WithParamInterface<FailureCase> {};

// The rows are those of the unstreamed suite, so both ways of calling must give the same message
// for the same fault.
TEST_P(OllamaStreamFailure, RaisesTheUnstreamedMessage) {
    constexpr auto limit = 700ms;
    orva::test::expect_streamed_failure(fake, GetParam(), limit, [&](const auto &pieces, const auto *stop) {
        return client.chat(MESSAGES, limit, 256, pieces, stop);
    });
}

INSTANTIATE_TEST_SUITE_P(EveryFault, OllamaStreamFailure, testing::ValuesIn(orva::test::ollama_failures()),
                         orva::test::FaultName());

} // namespace
