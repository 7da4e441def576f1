#pragma once

#include <chrono>
#include <ctime>
#include <string>

namespace orva::platform {

// The time as the program sees it. Everything that reads the time takes a Clock, so tests can
// set the date and move time on (the knowledge caches expire after an hour) without sleeping.
class Clock {
  public:
    virtual ~Clock() = default;
    // Wall time, for records and dates shown to the user.
    virtual std::chrono::system_clock::time_point wall_now() const = 0;
    // Monotonic time, for expiry and time limits.
    virtual std::chrono::steady_clock::time_point steady_now() const = 0;
    // The broken-down local time of `at` in the user's time zone.
    virtual std::tm local_time(std::chrono::system_clock::time_point at) const = 0;

    // The current local time formatted with strftime's `format`.
    std::string local_time_text(const char *format) const;
    // Seconds on the monotonic clock, as a double.
    double steady_seconds() const;
};

// The real clock of this machine. Lives as long as the program.
const Clock &system_clock();

// The current local time formatted with strftime's `format`.
std::string local_time_text(const char *format);

} // namespace orva::platform
