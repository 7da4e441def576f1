#pragma once

#include <ctime>
#include <string>

namespace orva::platform {

// The current local time formatted with strftime's `format`.
std::string local_time_text(const char *format);

} // namespace orva::platform
