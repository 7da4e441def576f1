/*
 * Follows a response from the socket to readable text: the HTTP client hands body bytes to a
 * callback as they arrive, LineSplitter and ServerSentEvents rebuild lines and events from
 * arbitrary cuts, and TrimmedPieces tidies the text that is passed on. The HTTP tests use a
 * loopback server that paces its writes, so many checks are about time and leave slack for a busy
 * machine. Stops, time limits and exceptions thrown by the callback must each end the exchange.
 * The parsers need a final finish() to release an unterminated tail.
 */
#include "orva/net/http_client.hpp"
#include "orva/net/line_splitter.hpp"
#include "orva/net/server_sent_events.hpp"
#include "orva/net/trimmed_pieces.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "tests/support/loopback_http.hpp"
#include "tests/support/piece_recorder.hpp"

namespace {

using namespace std::chrono_literals;
using orva::test::LoopbackHttpServer;
using orva::test::StopLater;
using Clock = std::chrono::steady_clock;
using Reply = LoopbackHttpServer::Reply;

// "a", "b", ... one every `every`, after `first`.
Reply paced_letters(int count, std::chrono::milliseconds first, std::chrono::milliseconds every) {
    // The body stays empty because the timed writes carry the content. With 8 letters, 50 ms and
    // 80 ms, the last is due at 50 + 7 * 80 = 610 ms.
    Reply reply{200, "", "text/plain", {}};
    for (int i = 0; i < count; ++i)
        reply.writes.push_back({i == 0 ? first : every, std::string(1, static_cast<char>('a' + i % 26))});
    reply.filler = "";
    return reply;
}

// Owns a copy of the bytes, as a string_view does not keep them alive.
struct Arrival {
    Clock::time_point at;
    std::string bytes;
};

TEST(HttpStreaming, TheBodyIsHandedOverAsItArrives) {
    LoopbackHttpServer server;
    server.on("/paced", [](const LoopbackHttpServer::Request &) { return paced_letters(8, 50ms, 80ms); });
    std::vector<Arrival> arrivals;
    orva::net::HttpRequest request;
    request.url = server.base_url() + "/paced";
    request.on_body = [&](std::string_view bytes) { arrivals.push_back({Clock::now(), std::string(bytes)}); };
    const auto start = Clock::now();
    const auto response = orva::net::fetch(request);
    const auto end = Clock::now();
    ASSERT_TRUE(response.ok()) << response.error;
    // On success the bytes went to the callback and are not collected a second time.
    EXPECT_TRUE(response.body.empty());
    std::string whole;
    for (const auto &a : arrivals)
        whole += a.bytes;
    EXPECT_EQ(whole, "abcdefgh");
    // Fewer than eight arrivals are allowed, since neighbouring writes may be read together.
    ASSERT_GE(arrivals.size(), 4u);
    // The first letter well before the last: about 560 ms apart.
    EXPECT_LT(arrivals.front().at - start, 300ms);
    // A client that buffered the whole body would deliver it just before returning, leaving almost
    // no gap here.
    EXPECT_GT(end - arrivals.front().at, 350ms);
}

TEST(HttpStreaming, AnErrorStatusKeepsItsBody) {
    LoopbackHttpServer server;
    server.serve("/gone", R"({"error":"tiada"})", 503, "application/json");
    bool handed = false;
    orva::net::HttpRequest request;
    request.url = server.base_url() + "/gone";
    request.on_body = [&](std::string_view) { handed = true; };
    const auto response = orva::net::fetch(request);
    EXPECT_TRUE(response.transport_ok());
    EXPECT_EQ(response.status, 503);
    EXPECT_EQ(response.body, R"({"error":"tiada"})");
    // The callback expects content, so the body of an error goes into the response instead, where
    // the caller can read the reason.
    EXPECT_FALSE(handed);
}

TEST(HttpStreaming, AStopAbandonsTheExchangeAndClosesItsConnectionAtOnce) {
    LoopbackHttpServer server;
    auto reply = paced_letters(600, 0ms, 100ms); // a minute of letters
    reply.filler = "";
    server.on("/slow", [reply](const LoopbackHttpServer::Request &) { return reply; });
    orva::StopSignal stop;
    std::string received;
    orva::net::HttpRequest request;
    request.url = server.base_url() + "/slow";
    request.on_body = [&](std::string_view bytes) { received += bytes; };
    request.stop = &stop;
    // fetch blocks this thread, so the stop has to be arranged before the call and come from
    // elsewhere.
    const StopLater later(stop, 500ms);
    const auto response = orva::net::fetch(request);
    // Letters are 100 ms apart, so a client that looked at the signal only when bytes arrive could
    // miss this bound.
    EXPECT_LT(Clock::now() - later.at, 50ms);
    // A stop is reported apart from a timeout, though both count as failed and carry an error
    // text.
    EXPECT_TRUE(response.stopped);
    EXPECT_FALSE(response.timed_out);
    EXPECT_FALSE(response.error.empty());
    EXPECT_FALSE(response.ok());
    EXPECT_FALSE(received.empty());
    // The server notices at its next write, at most 100 ms on.
    const auto hung_up = server.wait_for_hang_up(0, 2s);
    ASSERT_TRUE(hung_up);
    // Up to 100 ms until the server's next write, and the rest is slack.
    EXPECT_LT(*hung_up - later.at, 250ms);
}

TEST(HttpStreaming, AStopEndsAWaitForAnAnswerThatNeverComes) {
    LoopbackHttpServer server;
    // No byte arrives during the wait, so the signal has to be noticed without any traffic to wake
    // the client.
    server.stall("/never", std::chrono::minutes(1));
    orva::StopSignal stop;
    orva::net::HttpRequest request;
    request.url = server.base_url() + "/never";
    request.stop = &stop;
    const StopLater later(stop, 300ms);
    const auto response = orva::net::fetch(request);
    EXPECT_LT(Clock::now() - later.at, 50ms);
    EXPECT_TRUE(response.stopped);
}

TEST(HttpStreaming, AStopAskedBeforehandSendsNothing) {
    LoopbackHttpServer server;
    server.serve("/x", "x");
    orva::StopSignal stop;
    // The signal is already set when fetch starts, so it must be checked before anything is sent.
    stop.request();
    orva::net::HttpRequest request;
    request.url = server.base_url() + "/x";
    request.stop = &stop;
    const auto response = orva::net::fetch(request);
    EXPECT_TRUE(response.stopped);
    EXPECT_TRUE(server.requests().empty());
}

TEST(HttpStreaming, TheTimeLimitStillCoversAStreamThatStalls) {
    LoopbackHttpServer server;
    // The first letter comes at once and the second only after a minute, far beyond the 400 ms
    // limit.
    server.on("/stalls", [](const LoopbackHttpServer::Request &) { return paced_letters(2, 0ms, 60s); });
    orva::StopSignal stop;
    std::string received;
    orva::net::HttpRequest request;
    request.url = server.base_url() + "/stalls";
    request.timeout = 400ms;
    request.on_body = [&](std::string_view bytes) { received += bytes; };
    request.stop = &stop;
    const auto start = Clock::now();
    const auto response = orva::net::fetch(request);
    EXPECT_LT(Clock::now() - start, 2s);
    EXPECT_TRUE(response.timed_out);
    // A signal was supplied but not raised, so the two flags must not be confused.
    EXPECT_FALSE(response.stopped);
    // What was handed over before the limit stays with the receiver.
    EXPECT_EQ(received, "a");
}

TEST(HttpStreaming, WhatTheReceiverRaisesComesOutAndClosesTheConnection) {
    LoopbackHttpServer server;
    server.on("/slow", [](const LoopbackHttpServer::Request &) { return paced_letters(600, 0ms, 100ms); });
    orva::net::HttpRequest request;
    request.url = server.base_url() + "/slow";
    int pieces = 0;
    request.on_body = [&](std::string_view) {
        // Throws in the middle of the stream, from inside the client's own reading loop. The
        // exception must reach the caller with its type intact, and the connection must still be
        // closed: the letters would run for a minute, so a hang-up within 2 s is not the natural
        // end.
        if (++pieces == 3)
            throw std::invalid_argument("cukup");
    };
    EXPECT_THROW(orva::net::fetch(request), std::invalid_argument);
    EXPECT_TRUE(server.wait_for_hang_up(0, 2s));
}

TEST(LineSplitter, LinesCutAnywhereComeWhole) {
    orva::net::LineSplitter lines;
    std::vector<std::string> seen;
    const auto keep = [&](std::string_view line) { seen.emplace_back(line); };
    const std::string body = "satu\r\ndua\n\ntiga \xE2\x80\x94 empat\nlima";
    // Feeding single bytes splits both the "\r\n" pair and the three-byte dash between calls.
    for (char c : body)
        lines.feed(std::string_view(&c, 1), keep);
    // "lima" has no line end yet, so it is held back until finish().
    EXPECT_EQ(seen, (std::vector<std::string>{"satu", "dua", "", "tiga \xE2\x80\x94 empat"}));
    lines.finish(keep);
    EXPECT_EQ(seen.back(), "lima");
    // The tail was released by the first call, so a second one must not repeat it.
    lines.finish(keep);
    EXPECT_EQ(seen.size(), 5u);
}

TEST(ServerSentEvents, EventsAreReadWhateverTheCuts) {
    // Mixes a byte order mark, a comment, both line endings, data with and without a space after
    // the colon, an event without data, and a last event with no empty line after it.
    const std::string body = "\xEF\xBB\xBF: komen\n"
                             "event: step.delta\r\n"
                             "data: {\"a\":\r\n"
                             "data:1}\r\n"
                             "id: 7\r\n"
                             "\r\n"
                             "event: kosong\n"
                             "\n"
                             "data: [DONE]\n"
                             "\n"
                             "data: tanpa baris kosong";
    // Tries chunk sizes from one byte up to the whole body, so every token gets split somewhere.
    for (std::size_t cut = 1; cut <= body.size(); ++cut) {
        std::vector<orva::net::ServerSentEvent> seen;
        orva::net::ServerSentEvents events([&](const auto &event) { seen.push_back(event); });
        for (std::size_t at = 0; at < body.size(); at += cut)
            events.feed(std::string_view(body).substr(at, cut));
        events.finish();
        ASSERT_EQ(seen.size(), 3u) << cut;
        EXPECT_EQ(seen[0].type, "step.delta");
        // Two data lines of one event are joined by a newline, and the space after the colon is
        // not part of the data.
        EXPECT_EQ(seen[0].data, "{\"a\":\n1}");
        // The event "kosong" had no data and was not delivered. Its type must not leak into the
        // next event, which falls back to "message".
        EXPECT_EQ(seen[1].type, "message");
        EXPECT_EQ(seen[1].data, "[DONE]");
        EXPECT_EQ(seen[2].data, "tanpa baris kosong");
    }
}

// The pieces put together read as the blocks trimmed and joined by "\n", and white space that
// may end a block waits for what follows it.
TEST(TrimmedPieces, PiecesReadAsTheTrimmedBlocks) {
    std::vector<std::string> handed;
    const orva::TextPieces receiver = [&](std::string_view piece) { handed.emplace_back(piece); };
    orva::net::TrimmedPieces pieces(receiver);
    const auto together = [&] {
        std::string all;
        for (const auto &p : handed)
            all += p;
        return all;
    };
    pieces.start_block();
    pieces.add(" \n ");
    pieces.add("  Satu");
    pieces.add(" dua ");
    // The space after "dua" is held back, because nobody knows yet whether the block ends there.
    EXPECT_EQ(together(), "Satu dua");
    pieces.add("\u00a0\n");
    pieces.add("tiga.\n\n");
    // "tiga." shows that the block went on, so the held space, no-break space and newline are
    // released in order. The newlines after it are held in turn.
    EXPECT_EQ(together(), "Satu dua \u00a0\ntiga.");
    pieces.start_block();
    pieces.add("   ");
    pieces.start_block();
    pieces.add("");
    // Blocks that are blank or empty leave no separator behind.
    EXPECT_EQ(together(), "Satu dua \u00a0\ntiga.");
    pieces.add(" Empat ");
    // One newline joins the two blocks with text, however many empty ones lay between.
    EXPECT_EQ(together(), "Satu dua \u00a0\ntiga.\nEmpat");
    for (const auto &p : handed)
        EXPECT_FALSE(p.empty());

    // Without a receiver nothing happens.
    const orva::TextPieces none;
    // The receiver is empty, so it has to be tested before it is called.
    orva::net::TrimmedPieces nowhere(none);
    nowhere.add("x");
}

} // namespace
