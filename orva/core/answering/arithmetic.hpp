#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orva {

// The reply "Jawapannya ialah {value}." when the question holds a small arithmetic expression
// written with symbols or with Malay and English operator words; absent for anything it cannot
// evaluate safely. Bounded in time and memory for any input; never throws for any input.
std::optional<std::string> solve_arithmetic(std::string_view question);

} // namespace orva
