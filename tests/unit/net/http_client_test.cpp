/*
 * Exercises the blocking HTTP client against a real server on the loopback interface, plus the
 * small helpers that build queries and swap origins. A test sets up paths on its own server, makes
 * a request, then checks the response and sometimes what the server saw. The results separate two
 * kinds of failure: an error status, which is still a response, and a transport error, where no
 * complete response arrived.
 */
#include "orva/net/form_encoding.hpp"
#include "orva/net/http_client.hpp"
#include "orva/net/origin.hpp"

#include <gtest/gtest.h>

#include "tests/support/loopback_http.hpp"

namespace {

using namespace std::chrono_literals;
using orva::test::LoopbackHttpServer;

TEST(HttpClient, FollowsRedirectsAndSendsHeaders) {
    LoopbackHttpServer server;
    server.redirect("/old", "/new");
    server.serve("/new", "sampai");
    const auto r = orva::net::get(server.base_url() + "/old", {{"Accept-Language", "ms-MY"}, {"X-Test", "1"}});
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.body, "sampai");
    EXPECT_EQ(r.final_url, server.base_url() + "/new");
    EXPECT_EQ(r.headers.at("content-type"), "text/html; charset=utf-8");
    // Both the old and the new path were requested. Index 1 is the request made after the
    // redirect, so this proves the custom headers are sent again there.
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].headers.at("accept-language"), "ms-MY");
    EXPECT_EQ(seen[1].headers.at("x-test"), "1");
}

TEST(HttpClient, ErrorStatusIsAResponseNotATransportError) {
    LoopbackHttpServer server;
    server.serve("/gone", "tiada", 503);
    const auto r = orva::net::get(server.base_url() + "/gone");
    // A 503 came through in full, so the transport succeeded while ok() is false. Callers need
    // both to tell a refusing server from an unreachable one.
    EXPECT_TRUE(r.transport_ok());
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.status, 503);
}

TEST(HttpClient, InvalidBytesAreReplacedWhenReadAsText) {
    LoopbackHttpServer server;
    // The literal is split because "b" is a hex digit and would otherwise be read as part of the
    // \xff escape.
    server.serve("/bytes", std::string("a\xff"
                                       "b\xc3\xa9"));
    const auto r = orva::net::get(server.base_url() + "/bytes");
    ASSERT_TRUE(r.ok());
    // The stray byte 0xff becomes U+FFFD, three bytes long, and the valid é after it stays whole.
    EXPECT_EQ(r.text(), "a\xEF\xBF\xBD"
                        "b\xc3\xa9");
}

TEST(HttpClient, TimeLimitCoversASlowDrip) {
    LoopbackHttpServer server;
    // Bytes keep trickling in, so a limit that restarted at every byte would not fire. The 400 ms
    // have to cover the whole exchange.
    server.drip("/slow", "x", 100ms, 50);
    const auto started = std::chrono::steady_clock::now();
    const auto r = orva::net::get(server.base_url() + "/slow", {}, 400ms);
    EXPECT_FALSE(r.transport_ok());
    EXPECT_TRUE(r.timed_out);
    // Whatever arrived before the limit is not passed off as a body.
    EXPECT_TRUE(r.body.empty());
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
}

TEST(HttpClient, RefusedConnectionIsAnError) {
    // The server is destroyed at the end of the inner block and only its port number outlives it,
    // so the request meets a port where it no longer listens.
    int port = 0;
    {
        LoopbackHttpServer server;
        port = server.port();
    }
    const auto r = orva::net::get("http://127.0.0.1:" + std::to_string(port) + "/", {}, 2s);
    EXPECT_FALSE(r.transport_ok());
    EXPECT_FALSE(r.error.empty());
}

TEST(HttpClient, PostsABody) {
    LoopbackHttpServer server;
    // Echoes the method and body, which shows in one string that both reached the server.
    server.on("/echo", [](const LoopbackHttpServer::Request &req) {
        return LoopbackHttpServer::Reply{200, req.method + ":" + req.body, "text/plain", {}};
    });
    orva::net::HttpRequest request;
    request.method = "POST";
    request.url = server.base_url() + "/echo";
    request.body = "{\"a\":1}";
    request.headers = {{"Content-Type", "application/json"}};
    const auto r = orva::net::fetch(request);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.body, "POST:{\"a\":1}");
}

TEST(HttpClient, ConnectionCutBeforeTheWholeBodyIsAnError) {
    LoopbackHttpServer server;
    server.on("/cut", [](const LoopbackHttpServer::Request &) {
        // The status 200 does arrive, but the JSON breaks off after its first key. The exchange
        // must count as failed with an empty body, so that no caller parses half a document.
        LoopbackHttpServer::Reply reply{200, R"({"half":)", "application/json", {}};
        reply.reset = true;
        return reply;
    });
    const auto r = orva::net::get(server.base_url() + "/cut", {}, 2s);
    EXPECT_FALSE(r.transport_ok());
    EXPECT_TRUE(r.body.empty());
}

TEST(HttpClient, QueryAndOriginsAreBuiltPieceByPiece) {
    // Spaces become "+", and reserved characters are escaped in names as well as values. The pairs
    // keep their order.
    EXPECT_EQ(orva::net::form_query({{"q", "Siapa pengasas Melaka?"}, {"sl", "ms"}, {"k&=", "a/b"}}),
              "q=Siapa+pengasas+Melaka%3F&sl=ms&k%26%3D=a%2Fb");
    struct Case {
        const char *url, *origin, *expected;
    };
    // Path and query come from the first address, scheme, host and port from the second. A
    // trailing slash or path on the origin is dropped, IPv6 brackets are kept, and an empty origin
    // changes nothing.
    for (const auto &c :
         {Case{"https://a.example/v1beta/x?y=1", "http://127.0.0.1:8123", "http://127.0.0.1:8123/v1beta/x?y=1"},
          Case{"https://a.example/v1", "http://127.0.0.1:8123/", "http://127.0.0.1:8123/v1"},
          Case{"https://a.example/v1", "http://127.0.0.1:8123/ignored/path", "http://127.0.0.1:8123/v1"},
          Case{"https://a.example", "http://[::1]:9", "http://[::1]:9"},
          Case{"https://a.example/v1", "", "https://a.example/v1"}})
        EXPECT_EQ(orva::net::with_origin(c.url, c.origin), c.expected) << c.url << " " << c.origin;
    EXPECT_EQ(orva::net::origin_of("https://ms.wikipedia.org/w/api.php?x#y"), "https://ms.wikipedia.org");
}

} // namespace
