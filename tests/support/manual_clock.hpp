#pragma once

#include <chrono>
#include <ctime>

#include "orva/platform/clock.hpp"

namespace orva::test {

// A clock that stands still until the test moves it. Local time is the wall time read as UTC,
// so the date a test sets is the date the program sees, whatever the machine's time zone.
class ManualClock final : public platform::Clock {
  public:
    // 2026-03-14T09:26:53 by default.
    explicit ManualClock(std::chrono::system_clock::time_point wall = std::chrono::sys_days{std::chrono::year{2026} /
                                                                                            3 / 14} +
                                                                      std::chrono::hours{9} + std::chrono::minutes{26} +
                                                                      std::chrono::seconds{53})
        : wall_(wall) {}

    std::chrono::system_clock::time_point wall_now() const override { return wall_; }
    std::chrono::steady_clock::time_point steady_now() const override { return steady_; }
    std::tm local_time(std::chrono::system_clock::time_point at) const override {
        const std::time_t t = std::chrono::system_clock::to_time_t(at);
        std::tm out{};
        gmtime_r(&t, &out);
        return out;
    }

    // Moves wall and steady time on together.
    void advance(std::chrono::steady_clock::duration by) {
        steady_ += by;
        wall_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(by);
    }

  private:
    std::chrono::system_clock::time_point wall_;
    std::chrono::steady_clock::time_point steady_{};
};

} // namespace orva::test
