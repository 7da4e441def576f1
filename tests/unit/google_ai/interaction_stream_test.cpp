/*
 * Feeds server-sent events to InteractionStream and checks that the response it rebuilds reads
 * like one received whole. Text takes two paths: pieces go through TrimmedPieces to a receiver
 * while the stream is being fed, and finish() returns the full response for read_reply and
 * continuation_token. Both paths must give the same text. Broken events have to raise from feed(),
 * and a plain JSON document is accepted in place of events.
 */
#include "orva/google_ai/interaction_stream.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orva/google_ai/interaction.hpp"
#include "orva/net/stream_faults.hpp"

namespace {

namespace ai = orva::google_ai;
using Json = nlohmann::ordered_json;

// Builds one server-sent event; the blank line at the end is what completes it. dump() escapes
// line breaks inside strings, so the data stays on a single line.
std::string event(const Json &data) {
    return "event: " + data["event_type"].get<std::string>() + "\ndata: " + data.dump() + "\n\n";
}

// A continued answer's first hop: a thought, two text blocks in steps of their own (citations
// after the text), then the continuation token.
const std::string STREAM =
    event({{"event_type", "interaction.created"}, {"interaction", {{"id", "int-1"}, {"status", "in_progress"}}}}) +
    event({{"event_type", "step.start"}, {"index", 0}, {"step", {{"type", "thought"}}}}) +
    event({{"event_type", "step.delta"},
           {"index", 0},
           {"delta", {{"type", "thought_summary"}, {"content", {{"type", "text"}, {"text", "fikir"}}}}}}) +
    event({{"event_type", "step.stop"}, {"index", 0}}) +
    event({{"event_type", "step.start"}, {"index", 1}, {"step", {{"type", "model_output"}}}}) +
    event({{"event_type", "step.delta"}, {"index", 1}, {"delta", {{"type", "text"}, {"text", " Ibu negara "}}}}) +
    event({{"event_type", "step.delta"}, {"index", 1}, {"delta", {{"type", "text"}, {"text", "ialah KL. "}}}}) +
    event({{"event_type", "step.delta"},
           {"index", 1},
           {"delta",
            {{"type", "text_annotation_delta"},
             {"annotations", Json::array({{{"type", "url_citation"}, {"url", "https://a.example/"}}})}}}}) +
    event({{"event_type", "step.stop"}, {"index", 1}}) +
    event({{"event_type", "step.start"}, {"index", 2}, {"step", {{"type", "model_output"}}}}) +
    event({{"event_type", "step.delta"},
           {"index", 2},
           {"delta", {{"type", "text"}, {"text", "Putrajaya \u2014 pentadbiran."}}}}) +
    event({{"event_type", "step.stop"}, {"index", 2}}) +
    event({{"event_type", "interaction.completed"},
           {"interaction", {{"id", "int-1"}, {"status", "requires_continuation"}, {"continuation_token", "tok-1"}}}}) +
    "event: done\ndata: [DONE]\n\n";

TEST(InteractionStream, ReadsAsTheWholeResponseWhateverTheCuts) {
    // Cuts of 1 and 2 bytes fall inside the three-byte dash as well as inside field names and line
    // ends; 100000 exceeds the stream's length and hands it over in one piece.
    for (std::size_t cut : {1u, 2u, 7u, 100u, 100000u}) {
        std::vector<std::string> pieces;
        // Copies each piece, since the view need not stay valid after the call.
        const orva::TextPieces receiver = [&](std::string_view p) { pieces.emplace_back(p); };
        orva::net::TrimmedPieces forward(receiver);
        ai::InteractionStream stream(forward);
        for (std::size_t at = 0; at < STREAM.size(); at += cut)
            stream.feed(std::string_view(STREAM).substr(at, cut));
        const auto response = stream.finish();
        EXPECT_EQ(response["id"], "int-1");
        EXPECT_EQ(ai::continuation_token(response), "tok-1");
        const auto reply = ai::read_reply(response);
        // The thought's "fikir" is left out. The first block's outer spaces are trimmed, " Ibu
        // negara " and "ialah KL. " giving "Ibu negara ialah KL.", and a newline parts it from the
        // second block.
        EXPECT_EQ(reply.text, "Ibu negara ialah KL.\nPutrajaya \u2014 pentadbiran.");
        ASSERT_EQ(reply.citations.size(), 1u);
        EXPECT_EQ(reply.citations[0].url, "https://a.example/");
        std::string together;
        for (const auto &p : pieces)
            together += p;
        // The pieces already sent cannot be taken back, so the trimming and the newline between
        // blocks must have been applied while streaming.
        EXPECT_EQ(together, reply.text) << cut;
    }
}

TEST(InteractionStream, BrokenDataAndErrorEventsRaise) {
    const orva::TextPieces none;
    orva::net::TrimmedPieces forward(none);
    {
        ai::InteractionStream stream(forward);
        // The blank line completes the event, so the cut-off JSON is reported by feed() without
        // waiting for finish().
        EXPECT_THROW(stream.feed("data: {\"event_type\":\n\n"), orva::net::MalformedStream);
    }
    {
        ai::InteractionStream stream(forward);
        // A try block is used because the message is checked too: it must be the server's own
        // text, taken from inside the error object.
        try {
            stream.feed(
                "event: error\ndata: {\"event_type\":\"error\",\"error\":{\"code\":\"x\",\"message\":\"rosak\"}}\n\n");
            ADD_FAILURE() << "no error";
        } catch (const orva::net::StreamedFailure &failure) {
            EXPECT_STREQ(failure.what(), "rosak");
        }
    }
    {
        // A whole JSON document is read whole.
        ai::InteractionStream stream(forward);
        // There is no "data:" field here, and the document is split between two calls, so it can
        // be parsed only once both have arrived.
        stream.feed("  {\"status\":\"completed\",\"steps\":[{\"type\":\"model_output\",");
        stream.feed("\"content\":[{\"type\":\"text\",\"text\":\"Sekali gus.\"}]}]}");
        EXPECT_EQ(ai::read_reply(stream.finish()).text, "Sekali gus.");
    }
}

} // namespace
