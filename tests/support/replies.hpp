#pragma once

#include <string>

#include "orva/core/engine.hpp"

// Pieces of the engine's replies that many tests build their expectations from.
namespace orva::test {

inline const std::string LQ = "\u2018", RQ = "\u2019";

// The reply that asks to confirm `description`.
inline std::string confirmation(const std::string &description) {
    return "PENGESAHAN DIPERLUKAN\n" + description + "\n" + CONFIRM_TAIL;
}

} // namespace orva::test
