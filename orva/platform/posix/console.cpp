#include "orva/platform/console.hpp"

#include <iostream>

namespace orva::platform {

// Terminals here take the locale's encoding, which the user has chosen.
void use_utf8_console() {}

void write_to_parent_console() {}

std::optional<std::string> read_console_line() {
    std::string line;
    if (!std::getline(std::cin, line))
        return std::nullopt;
    return line;
}

} // namespace orva::platform
