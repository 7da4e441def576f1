#pragma once

#include <stdexcept>
#include <string>

namespace orva {

// The failure of a model client: its message is a Malay sentence fit to show to the user.
class RuntimeError : public std::runtime_error {
  public:
    explicit RuntimeError(const std::string &message) : std::runtime_error(message) {}
};

} // namespace orva
