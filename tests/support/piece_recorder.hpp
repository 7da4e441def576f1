#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "orva/values/streaming.hpp"

namespace orva::test {

// A piece receiver that keeps what it is handed, and when.
struct PieceRecorder {
    using Clock = std::chrono::steady_clock;
    std::vector<std::string> pieces;
    std::vector<Clock::time_point> times;

    // The receiver to hand a client; this recorder must outlive the call.
    TextPieces receiver() {
        return [this](std::string_view piece) {
            pieces.emplace_back(piece);
            times.push_back(Clock::now());
        };
    }
    // The pieces put together.
    std::string together() const {
        std::string all;
        for (const auto &p : pieces)
            all += p;
        return all;
    }
};

// Asks `signal` to stop `after` from now, from another thread; `at` says when it did (valid once
// it has). The destructor waits for the thread.
class StopLater {
  public:
    StopLater(StopSignal &signal, std::chrono::milliseconds after)
        : thread_([this, &signal, after] {
              std::this_thread::sleep_for(after);
              at = std::chrono::steady_clock::now();
              signal.request();
          }) {}
    ~StopLater() { thread_.join(); }
    StopLater(const StopLater &) = delete;
    StopLater &operator=(const StopLater &) = delete;

    std::chrono::steady_clock::time_point at;

  private:
    std::thread thread_;
};

// When `call` raised Stopped (it must raise it; the test fails otherwise).
template <class Call> std::chrono::steady_clock::time_point time_stopped(Call &&call) {
    try {
        call();
    } catch (const Stopped &) {
        return std::chrono::steady_clock::now();
    }
    ADD_FAILURE() << "no Stopped";
    return std::chrono::steady_clock::now();
}

} // namespace orva::test
