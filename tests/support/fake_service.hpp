#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orva/values/runtime_error.hpp"
#include "tests/support/loopback_http.hpp"
#include "tests/support/paced_reply.hpp"

namespace orva::test {

// The ways an outside service lets its client down.
enum class Fault {
    NeverAnswer, // accepts the request and sends nothing until the server stops
    SlowDrip,    // answers 200 and sends a byte every 200 ms for a minute
    Reset,       // sends the headers and closes the connection part-way through the body
    Status,      // answers the given error status
    Malformed,   // a body that is not well-formed in the service's format
    NonUtf8,     // a well-formed reply whose text holds bytes that are not UTF-8
    Huge,        // a well-formed reply of about 10 MB
};

// A stand-in for one outside service: a loopback server speaking its wire format, which can
// be told to misbehave on every path. Each service says what its own broken bodies look like.
class FakeService {
  public:
    virtual ~FakeService() = default;
    FakeService(const FakeService &) = delete;
    FakeService &operator=(const FakeService &) = delete;

    // "http://127.0.0.1:PORT": the origin to hand the client.
    std::string origin() const { return server_.base_url(); }
    std::vector<LoopbackHttpServer::Request> requests() const { return server_.requests(); }
    LoopbackHttpServer &server() { return server_; }

    // From now on every request meets `fault` (`status` for Fault::Status).
    void misbehave(Fault fault, int status = 500);
    // Only `path` meets `fault`; the other paths keep answering (until told otherwise).
    void misbehave_on(const std::string &path, Fault fault, int status = 500);
    // Back to answering normally.
    void behave() { server_.override_all({}); }

    // The pace of streamed answers from now on (for the services that stream). At first: at once,
    // each text whole.
    void pace(const Pace &pace) {
        std::lock_guard lock(pace_mutex_);
        pace_ = pace;
    }
    Pace pace() const {
        std::lock_guard lock(pace_mutex_);
        return pace_;
    }
    // When the client of the `request`-th request (counted from 0) hung up while a streamed
    // answer was going out to it; waits up to `limit` for that.
    std::optional<LoopbackHttpServer::Clock::time_point> wait_for_hang_up(std::size_t request,
                                                                          std::chrono::milliseconds limit) const {
        return server_.wait_for_hang_up(request, limit);
    }

    static constexpr std::size_t HUGE_BYTES = 10 * 1024 * 1024;

  protected:
    FakeService() = default;
    // A reply that the client cannot parse.
    virtual LoopbackHttpServer::Reply malformed_reply() const = 0;
    // A well-formed reply whose main text is `text`.
    virtual LoopbackHttpServer::Reply reply_with_text(const std::string &text) const = 0;
    LoopbackHttpServer::Reply fault_reply(Fault fault, int status) const;

    LoopbackHttpServer server_;

  private:
    mutable std::mutex pace_mutex_;
    Pace pace_;
};

// About `bytes` bytes of plain words.
std::string text_of_bytes(std::size_t bytes);

// A JSON body whose string "@TEXT@" is replaced by `text` written byte for byte (only quotes,
// backslashes and control characters escaped), so a reply can carry bytes that are not UTF-8.
inline constexpr const char *TEXT_MARK = "@TEXT@";
std::string with_raw_text(const std::string &json_with_mark, const std::string &text);

// "METHOD /path?query" of a recorded request: what it asked for, in one line.
std::string request_line(const LoopbackHttpServer::Request &request);

// One row of a client's failure table: what the service does and the message the client gives
// (the whole message, or its beginning when it ends in "...").
struct FailureCase {
    Fault fault;
    int status = 0;
    std::string message;
};
// "NeverAnswer", "Status503", ...: readable names for the rows in test names and reports.
std::string fault_name(const FailureCase &row);
void PrintTo(const FailureCase &row, std::ostream *out);
struct FaultName {
    std::string operator()(const testing::TestParamInfo<FailureCase> &info) const { return fault_name(info.param); }
};

// Every fault at least once, each error status among them, for clients whose answer to all of
// them is the same (no result); the messages are empty.
std::vector<FailureCase> every_fault();
testing::AssertionResult message_matches(const std::string &message, const std::string &expected);

// How long `call` took. A client's time limit is checked against this plus MARGIN, which
// allows for a busy machine.
template <class Call> std::chrono::steady_clock::duration time_of(Call &&call) {
    const auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::steady_clock::now() - start;
}
inline constexpr std::chrono::milliseconds MARGIN{1500};

// The message of the RuntimeError `call` raises; fails the test when it raises none.
template <class Call> std::string error_of(Call &&call) {
    try {
        call();
    } catch (const RuntimeError &e) {
        return e.what();
    }
    ADD_FAILURE() << "no RuntimeError";
    return {};
}

} // namespace orva::test
