#pragma once

#include <exception>
#include <string>

namespace orva {

// The message an error carries, for showing to the user; a non-standard error has a fixed text.
std::string error_text(const std::exception_ptr &error);

} // namespace orva
