#include "orva/net/http_client.hpp"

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
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].headers.at("accept-language"), "ms-MY");
    EXPECT_EQ(seen[1].headers.at("x-test"), "1");
}

TEST(HttpClient, ErrorStatusIsAResponseNotATransportError) {
    LoopbackHttpServer server;
    server.serve("/gone", "tiada", 503);
    const auto r = orva::net::get(server.base_url() + "/gone");
    EXPECT_TRUE(r.transport_ok());
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.status, 503);
}

TEST(HttpClient, InvalidBytesAreReplacedWhenReadAsText) {
    LoopbackHttpServer server;
    server.serve("/bytes", std::string("a\xff" "b\xc3\xa9"));
    const auto r = orva::net::get(server.base_url() + "/bytes");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.text(), "a\xEF\xBF\xBD" "b\xc3\xa9");
}

TEST(HttpClient, TimeLimitCoversASlowDrip) {
    LoopbackHttpServer server;
    server.drip("/slow", "x", 100ms, 50);
    const auto started = std::chrono::steady_clock::now();
    const auto r = orva::net::get(server.base_url() + "/slow", {}, 400ms);
    EXPECT_FALSE(r.transport_ok());
    EXPECT_TRUE(r.timed_out);
    EXPECT_TRUE(r.body.empty());
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
}

TEST(HttpClient, RefusedConnectionIsAnError) {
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

} // namespace
