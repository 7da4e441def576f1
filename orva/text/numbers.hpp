#pragma once

#include <string>
#include <string_view>

namespace orva::text {

// The decimal value of a Unicode decimal digit (any script), or -1.
int digit_value(char32_t c);

// The whole number written by the leading run of decimal digits of `digits` (any script), as
// ASCII digits without leading zeros; "0" when there is none. Exact however long the run is.
std::string whole_number_text(std::string_view digits);

// The value with exactly one decimal and a point, whatever the locale ("12.3", "0.0").
std::string one_decimal(double value);

} // namespace orva::text
