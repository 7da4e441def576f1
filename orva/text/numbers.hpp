#pragma once

#include <string>
#include <string_view>

namespace orva::text {

// The decimal value of a Unicode decimal digit (any script), or -1.
int digit_value(char32_t c);

// The whole number written by the leading run of decimal digits of `digits` (any script), as
// ASCII digits without leading zeros; "0" when there is none. Exact however long the run is.
std::string whole_number_text(std::string_view digits);

} // namespace orva::text
