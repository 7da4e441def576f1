#pragma once

#include <chrono>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "orva/text/utf8.hpp"
#include "orva/values/streaming.hpp"
#include "tests/support/fake_service.hpp"
#include "tests/support/piece_recorder.hpp"

// The steps every streamed model client is held to, whatever its wire format: each check takes
// the client's call and its fake, so the cloud and the local model meet the same bounds.
namespace orva::test {

// One streamed call of a client: its text goes to `pieces`; `stop` (may be null) abandons it.
using StreamedCall = std::function<std::string(const TextPieces &pieces, const StopSignal *stop)>;

// The message of the RuntimeError `call` raises, which must come within `limit` (and MARGIN).
template <class Call> std::string error_in_time(Call &&call, std::chrono::milliseconds limit) {
    std::string message;
    EXPECT_LT(time_of([&] { message = error_of(call); }), limit + MARGIN);
    return message;
}

// Pieces fit to show: none empty, each whole UTF-8; `several` when the answer was paced.
inline void expect_pieces_fit_to_show(const PieceRecorder &got, bool several) {
    for (const auto &piece : got.pieces) {
        EXPECT_FALSE(piece.empty());
        EXPECT_TRUE(text::is_valid_utf8(piece)) << piece;
    }
    if (several) {
        EXPECT_GT(got.pieces.size(), 2u);
    }
}

// The fake answers `text` (about 120 characters), 4 every 30 ms: the first piece must come soon
// and the last close to a second later, not all at the end.
inline void expect_pieces_long_before_the_end(FakeService &fake, const std::string &text, const StreamedCall &call) {
    using namespace std::chrono_literals;
    fake.pace({.first = 100ms, .characters = 4, .every = 30ms});
    PieceRecorder got;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(call(got.receiver(), nullptr), text);
    const auto end = std::chrono::steady_clock::now();
    ASSERT_GT(got.pieces.size(), 10u);
    EXPECT_LT(got.times.front() - start, 400ms);
    EXPECT_GT(got.times.back() - got.times.front(), 600ms);
    EXPECT_GT(end - got.times.front(), 600ms);
}

// The fake answers `text` (long enough for a minute at 3 characters every 100 ms); a stop after
// two seconds must end the call and the connection at once, the pieces so far a beginning of it.
inline void expect_a_stop_abandons_a_slow_stream(FakeService &fake, const std::string &text, const StreamedCall &call) {
    using namespace std::chrono_literals;
    fake.pace({.first = 50ms, .characters = 3, .every = 100ms});
    PieceRecorder got;
    StopSignal stop;
    {
        StopLater later(stop, 2s);
        const auto raised = time_stopped([&] { call(got.receiver(), &stop); });
        EXPECT_LT(raised - later.at, 100ms);
        const auto hung_up = fake.wait_for_hang_up(0, 2s);
        ASSERT_TRUE(hung_up);
        EXPECT_LT(*hung_up - later.at, 200ms);
    }
    EXPECT_FALSE(got.pieces.empty());
    EXPECT_TRUE(text.starts_with(got.together()));
}

// A service that sends nothing at all, and one that sends its headers and then nothing: a stop
// ends the wait at once, and in the second case the connection too.
inline void expect_a_stop_ends_the_wait_for_silence(FakeService &fake, const StreamedCall &call) {
    using namespace std::chrono_literals;
    for (const bool headers : {false, true}) {
        SCOPED_TRACE(headers ? "headers, then nothing" : "nothing");
        if (headers) {
            fake.behave();
            fake.pace({.never = true});
        } else {
            fake.misbehave(Fault::NeverAnswer);
        }
        const auto before = fake.requests().size();
        PieceRecorder got;
        StopSignal stop;
        StopLater later(stop, 300ms);
        const auto raised = time_stopped([&] { call(got.receiver(), &stop); });
        EXPECT_LT(raised - later.at, 100ms);
        EXPECT_TRUE(got.pieces.empty());
        if (headers) {
            const auto hung_up = fake.wait_for_hang_up(before, 2s);
            ASSERT_TRUE(hung_up);
            EXPECT_LT(*hung_up - later.at, 200ms);
        }
    }
}

// A fault met while streaming raises `expected` (see message_matches) within `limit`; returns the
// message for the client's own checks.
inline std::string expect_streamed_failure(FakeService &fake, const FailureCase &row, std::chrono::milliseconds limit,
                                           const StreamedCall &call) {
    fake.misbehave(row.fault, row.status);
    PieceRecorder got;
    StopSignal stop;
    const auto message = error_in_time([&] { call(got.receiver(), &stop); }, limit);
    EXPECT_TRUE(message_matches(message, row.message));
    return message;
}

} // namespace orva::test
