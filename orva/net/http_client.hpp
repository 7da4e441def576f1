#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "orva/values/streaming.hpp"

namespace orva::net {

// Time limits as the clients state them: seconds, possibly fractional.
using Seconds = std::chrono::duration<double>;
// Never zero: libcurl reads a zero limit as none at all.
inline std::chrono::milliseconds to_millis(Seconds limit) {
    return std::max(std::chrono::milliseconds(1), std::chrono::duration_cast<std::chrono::milliseconds>(limit));
}

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    // Sent as the request body when present (POST, PUT, ...).
    std::optional<std::string> body;
    // The whole exchange, connection included, must end within this.
    std::chrono::milliseconds timeout{15000};
    bool follow_redirects = true;
    // When set, the body is handed over piece by piece as it arrives, instead of being kept in
    // the response (an error status still keeps its body). Pieces are raw bytes, cut anywhere.
    // What it raises abandons the exchange (its connection closed) and comes out of `fetch`.
    std::function<void(std::string_view)> on_body = {};
    // When set, the exchange is abandoned (its connection closed) within a few tens of
    // milliseconds of a stop being asked for, and the response says `stopped`.
    const StopSignal *stop = nullptr;
};

struct HttpResponse {
    // Empty when a response arrived; otherwise the transport's description of what went wrong
    // (no connection, time-out, too many redirects, ...), and the other fields say nothing.
    std::string error;
    // The time limit ran out (then `error` says so too).
    bool timed_out = false;
    // The exchange was abandoned because a stop was asked for (then `error` says so too).
    bool stopped = false;
    long status = 0;
    // Header names in lower case; a repeated header keeps its last value.
    std::map<std::string, std::string> headers;
    // The body as received (after content decoding), raw bytes.
    std::string body;
    // The address that answered, after redirects.
    std::string final_url;

    bool transport_ok() const { return error.empty(); }
    // A response arrived and its status is 2xx.
    bool ok() const { return error.empty() && status >= 200 && status < 300; }
    // The body decoded as UTF-8, invalid bytes replaced by U+FFFD.
    std::string text() const;
};

// One blocking HTTP(S) exchange over libcurl. Proxies come from the usual environment
// variables (http_proxy, https_proxy, no_proxy). Safe to call from several threads at once.
// Never throws for network conditions: they come back in `error`; only what the request's
// `on_body` raises comes out of it.
HttpResponse fetch(const HttpRequest &request);

// GET with headers and a time limit; the common case.
HttpResponse get(std::string url, std::vector<std::pair<std::string, std::string>> headers = {},
                 std::chrono::milliseconds timeout = std::chrono::milliseconds(15000));

} // namespace orva::net
