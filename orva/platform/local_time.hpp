#pragma once

#include <ctime>

// The operating system's half of the real clock: the thread-safe broken-down local time.
namespace orva::platform::detail {
std::tm local_tm(std::time_t at);
} // namespace orva::platform::detail
