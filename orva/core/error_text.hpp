#pragma once

#include <exception>
#include <string>

namespace orva {

// What a front end puts before the message of an error that escaped the engine.
inline constexpr const char *CONTROLLED_ERROR_PREFIX = "Ralat terkawal: ";

// The message an error carries, for showing to the user: always Malay. A runtime error's own
// message; file-system and system errors in Malay words with the file concerned; anything else
// a fixed text.
std::string error_text(const std::exception_ptr &error);

} // namespace orva
