#pragma once

#include <chrono>

#include "orva/platform/clock.hpp"

namespace orva::test {

// A clock that stands still until the test moves it.
class ManualClock final : public platform::Clock {
  public:
    std::chrono::system_clock::time_point wall_now() const override { return wall_; }
    std::chrono::steady_clock::time_point steady_now() const override { return steady_; }
    std::tm local_time(std::chrono::system_clock::time_point at) const override {
        return platform::system_clock().local_time(at);
    }
    void advance(std::chrono::steady_clock::duration by) {
        steady_ += by;
        wall_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(by);
    }

  private:
    std::chrono::system_clock::time_point wall_{std::chrono::hours(24 * 365 * 56)};
    std::chrono::steady_clock::time_point steady_{std::chrono::hours(1000)};
};

} // namespace orva::test
