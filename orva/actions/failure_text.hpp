#pragma once

#include <string>

#include "orva/platform/outcome.hpp"

namespace orva {

// Why a platform call failed, in the words a user reads: Malay for what ORVA knows (a time-out,
// a missing program), followed by the system's or the program's own words when it gave any.
std::string failure_reason(const platform::Outcome &outcome);

} // namespace orva
