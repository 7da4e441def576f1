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
        // UTC, whatever the machine's zone, so a test reads the same date everywhere.
        const auto day = std::chrono::floor<std::chrono::days>(at);
        const std::chrono::year_month_day date{day};
        const std::chrono::hh_mm_ss time{std::chrono::floor<std::chrono::seconds>(at - day)};
        std::tm out{};
        out.tm_year = static_cast<int>(date.year()) - 1900;
        out.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
        out.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
        out.tm_hour = static_cast<int>(time.hours().count());
        out.tm_min = static_cast<int>(time.minutes().count());
        out.tm_sec = static_cast<int>(time.seconds().count());
        out.tm_wday = static_cast<int>(std::chrono::weekday{day}.c_encoding());
        out.tm_yday = static_cast<int>((day - std::chrono::sys_days{date.year() / 1 / 1}).count());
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
