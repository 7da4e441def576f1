#pragma once

#include <optional>
#include <string>

namespace orva::platform {

// Has the console, where there is one, show UTF-8: a Windows console starts in the OEM code
// page, which would garble every non-ASCII reply.
void use_utf8_console();

// One line typed at the console, in UTF-8 and without its line end; nothing at the end of the
// input. A Windows console hands over UTF-16, which stays whole whatever its code page; where
// standard input is not a console, it is read as bytes.
std::optional<std::string> read_console_line();

} // namespace orva::platform
