#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace orva::test {

// A real HTTP server on 127.0.0.1 with a port the system picks, for tests that talk to
// outside services. Routes are exact paths; a path nobody set answers 404.
class LoopbackHttpServer {
  public:
    struct Request {
        std::string method;
        std::string path;
        std::string query;                              // the raw query string, as sent
        std::vector<std::string> query_keys;            // decoded query keys, in the order sent
        std::multimap<std::string, std::string> params; // decoded query and form parameters
        std::map<std::string, std::string> headers;     // names in lower case
        std::string body;
    };
    struct Reply {
        int status = 200;
        std::string body;
        std::string content_type = "text/html; charset=utf-8";
        std::map<std::string, std::string> headers;
        // When set, the body is sent as `drip_count` chunks of `body`, one every `drip_interval`.
        int drip_count = 0;
        std::chrono::milliseconds drip_interval{0};
        // When set, nothing is sent for this long (or until the server stops), then the reply.
        std::chrono::milliseconds stall{0};
        // When set, the status line and headers go out and the connection is closed part-way
        // through the promised body.
        bool reset = false;

        // A body that goes out at a pace (chunked), write by write: each write's bytes after its
        // pause, never compressed. `writes` set or `hold` makes the reply paced; `body` is then not
        // sent.
        struct Write {
            std::chrono::milliseconds after{0};
            std::string bytes = {};
        };
        std::vector<Write> writes = {};
        // After the writes, nothing more is sent (the body never ends) until the client hangs up
        // or the server stops.
        bool hold = false;
        // While a paced reply waits, these bytes go out every 10 ms so that a client that hung up
        // is noticed at once: something the body's format passes over (an SSE comment, a blank
        // line). Empty: a hang-up is noticed only at the next write.
        std::string filler = {};
    };
    using Handler = std::function<Reply(const Request &)>;

    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer &) = delete;
    LoopbackHttpServer &operator=(const LoopbackHttpServer &) = delete;

    // "http://127.0.0.1:PORT", without a trailing slash.
    std::string base_url() const;
    int port() const { return port_; }

    void on(const std::string &path, Handler handler);
    void serve(const std::string &path, std::string body, int status = 200,
               std::string content_type = "text/html; charset=utf-8");
    void redirect(const std::string &path, std::string location, int status = 302);
    // Sends `chunk` every `interval`, `count` times, so a client with a shorter limit times out
    // while data is still flowing.
    void drip(const std::string &path, std::string chunk, std::chrono::milliseconds interval, int count);
    // Accepts the request and answers nothing for `duration` (or until the server stops).
    void stall(const std::string &path, std::chrono::milliseconds duration);

    // While set, every path answers through `handler` instead of its own route (a fake service
    // told to misbehave); an empty handler puts the routes back.
    void override_all(Handler handler);

    // Every request served so far, in order of arrival.
    std::vector<Request> requests() const;

    using Clock = std::chrono::steady_clock;
    // When the client of the `request`-th request (counted from 0, as requests() lists them)
    // was seen to close its connection while a paced reply was going out to it; absent until then.
    std::optional<Clock::time_point> hung_up(std::size_t request) const;
    // Waits up to `limit` for that.
    std::optional<Clock::time_point> wait_for_hang_up(std::size_t request, std::chrono::milliseconds limit) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int port_ = 0;
};

} // namespace orva::test
