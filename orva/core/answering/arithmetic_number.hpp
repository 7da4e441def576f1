#pragma once

#include <optional>
#include <string>
#include <variant>

#include <boost/multiprecision/cpp_int.hpp>

// The numbers of the arithmetic solver: exact integers of any size, or doubles. Every operation
// returns absent where the arithmetic fails (division by zero, no real result, float overflow)
// or where the value leaves the working bound.
namespace orva::arithmetic {

using Integer = boost::multiprecision::cpp_int;
using Number = std::variant<Integer, double>;

// No intermediate value may exceed this magnitude. It lies well above the largest answer
// (1e100), so every expression whose steps stay below 1e100 is computed as written, and well
// below the largest double, so every intermediate converts to a finite double and no exact
// product grows past a few thousand bits.
inline constexpr double WORKING_BOUND = 1e300;
// The largest magnitude of an answer.
inline constexpr double ANSWER_BOUND = 1e100;

// The double nearest to `value` (ties to even), whatever its size.
double to_double(const Integer &value);
double to_double(const Number &value);

std::optional<Number> add(const Number &a, const Number &b);
std::optional<Number> subtract(const Number &a, const Number &b);
std::optional<Number> multiply(const Number &a, const Number &b);
// Always a double: the correctly rounded quotient, also of two integers.
std::optional<Number> divide(const Number &a, const Number &b);
std::optional<Number> power(const Number &base, const Number &exponent);
Number negate(const Number &a);

// The answer's text: exact digits for a whole value, otherwise the C "%.10g" form. Absent
// when the value is not finite or its magnitude, taken as a double, is above ANSWER_BOUND.
std::optional<std::string> format_answer(const Number &value);

} // namespace orva::arithmetic
