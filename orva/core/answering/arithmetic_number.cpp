#include "orva/core/answering/arithmetic_number.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace orva::arithmetic {
namespace {

const Integer &working_bound_integer() {
    static const Integer bound = boost::multiprecision::pow(Integer(10), 300);
    return bound;
}

// Beyond this exponent any base of magnitude 2 or more leaves the working bound (2^997 > 1e300).
constexpr unsigned MAX_EXACT_EXPONENT = 1000;

std::optional<Number> bounded(Number value) {
    if (const auto *i = std::get_if<Integer>(&value)) {
        if (boost::multiprecision::abs(*i) > working_bound_integer())
            return std::nullopt;
    } else {
        const double d = std::get<double>(value);
        if (!std::isfinite(d) || std::fabs(d) > WORKING_BOUND)
            return std::nullopt;
    }
    return value;
}

// `magnitude` * 2^`exponent2` rounded to the nearest double (ties to even); `sticky` says that
// the true magnitude lies strictly above `magnitude`, by less than one unit of its last bit.
double round_to_double(Integer magnitude, bool sticky, long exponent2) {
    if (magnitude == 0)
        return 0.0;
    long bits = static_cast<long>(boost::multiprecision::msb(magnitude)) + 1;
    if (bits < 55) {
        // Widen so that the round bit and the sticky bit lie below the 53 kept bits.
        magnitude <<= static_cast<unsigned>(55 - bits);
        exponent2 -= 55 - bits;
        bits = 55;
    }
    const auto drop = static_cast<unsigned>(bits - 53);
    const bool below_round = sticky || boost::multiprecision::lsb(magnitude) < drop - 1;
    const Integer top = magnitude >> (drop - 1); // 54 bits: the kept ones and the round bit
    auto mantissa = static_cast<std::uint64_t>(top >> 1);
    const bool round_bit = static_cast<unsigned>(top & 1) != 0;
    if (round_bit && (below_round || (mantissa & 1) != 0))
        ++mantissa;
    return std::ldexp(static_cast<double>(mantissa), static_cast<int>(exponent2 + static_cast<long>(drop)));
}

Integer whole_double_to_integer(double d) {
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(d), &exponent);
    Integer result = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    exponent -= 53;
    if (exponent > 0)
        result <<= static_cast<unsigned>(exponent);
    else
        result >>= static_cast<unsigned>(-exponent); // only zero bits go: the value is whole
    return d < 0 ? Integer(-result) : result;
}

bool is_zero(const Number &n) {
    if (const auto *i = std::get_if<Integer>(&n))
        return i->is_zero();
    return std::get<double>(n) == 0.0;
}

// A float power as the host language of this arithmetic defines it: no complex results, no
// silent overflow.
std::optional<Number> float_power(double base, double exponent) {
    if (exponent == 0.0)
        return Number(1.0);
    if (base == 0.0 && exponent < 0.0)
        return std::nullopt;
    if (base < 0.0 && std::trunc(exponent) != exponent)
        return std::nullopt;
    // A whole base to a whole power is worked out exactly and rounded once: some C libraries'
    // pow is a unit in the last place off (10.0^100 on Windows), which the exact digits of a
    // whole answer would show.
    if (std::trunc(base) == base && std::fabs(base) >= 2.0 && std::trunc(exponent) == exponent && exponent > 0.0 &&
        exponent * std::log10(std::fabs(base)) <= std::log10(WORKING_BOUND) + 1.0) {
        const auto power = static_cast<unsigned>(exponent);
        return bounded(to_double(Integer(boost::multiprecision::pow(whole_double_to_integer(base), power))));
    }
    const double result = std::pow(base, exponent);
    if (!std::isfinite(result))
        return std::nullopt;
    return bounded(result);
}

std::optional<Number> integer_power(const Integer &base, const Integer &exponent) {
    if (exponent < 0) {
        if (base.is_zero())
            return std::nullopt;
        return float_power(to_double(base), to_double(exponent));
    }
    if (base.is_zero())
        return Number(Integer(exponent.is_zero() ? 1 : 0));
    if (base == 1)
        return Number(Integer(1));
    if (base == -1)
        return Number(Integer(static_cast<unsigned>(exponent & 1) != 0 ? -1 : 1));
    if (exponent > MAX_EXACT_EXPONENT)
        return std::nullopt;
    const auto e = static_cast<unsigned>(exponent);
    // Refuse before computing: "9^9^9" must never be expanded.
    if (static_cast<double>(e) * std::log10(std::fabs(to_double(base))) > std::log10(WORKING_BOUND) + 1.0)
        return std::nullopt;
    return bounded(Integer(boost::multiprecision::pow(base, e)));
}

} // namespace

double to_double(const Integer &value) {
    const double magnitude = round_to_double(boost::multiprecision::abs(value), false, 0);
    return value < 0 ? -magnitude : magnitude;
}

double to_double(const Number &value) {
    if (const auto *i = std::get_if<Integer>(&value))
        return to_double(*i);
    return std::get<double>(value);
}

std::optional<Number> add(const Number &a, const Number &b) {
    if (std::holds_alternative<Integer>(a) && std::holds_alternative<Integer>(b))
        return bounded(Integer(std::get<Integer>(a) + std::get<Integer>(b)));
    return bounded(to_double(a) + to_double(b));
}

std::optional<Number> subtract(const Number &a, const Number &b) {
    if (std::holds_alternative<Integer>(a) && std::holds_alternative<Integer>(b))
        return bounded(Integer(std::get<Integer>(a) - std::get<Integer>(b)));
    return bounded(to_double(a) - to_double(b));
}

std::optional<Number> multiply(const Number &a, const Number &b) {
    if (std::holds_alternative<Integer>(a) && std::holds_alternative<Integer>(b))
        return bounded(Integer(std::get<Integer>(a) * std::get<Integer>(b)));
    return bounded(to_double(a) * to_double(b));
}

std::optional<Number> divide(const Number &a, const Number &b) {
    if (is_zero(b))
        return std::nullopt;
    if (!std::holds_alternative<Integer>(a) || !std::holds_alternative<Integer>(b))
        return bounded(to_double(a) / to_double(b));
    // Two integers: scale so that the quotient has at least 55 bits, then round once.
    const auto &x = std::get<Integer>(a);
    const auto &y = std::get<Integer>(b);
    const bool negative = (x < 0) != (y < 0);
    Integer n = boost::multiprecision::abs(x);
    Integer d = boost::multiprecision::abs(y);
    if (n.is_zero())
        return Number(negative ? -0.0 : 0.0);
    const long shift =
        55 - (static_cast<long>(boost::multiprecision::msb(n)) - static_cast<long>(boost::multiprecision::msb(d)));
    if (shift > 0)
        n <<= static_cast<unsigned>(shift);
    else
        d <<= static_cast<unsigned>(-shift);
    Integer quotient;
    Integer remainder;
    boost::multiprecision::divide_qr(n, d, quotient, remainder);
    const double magnitude = round_to_double(std::move(quotient), !remainder.is_zero(), -shift);
    return bounded(negative ? -magnitude : magnitude);
}

std::optional<Number> power(const Number &base, const Number &exponent) {
    if (std::holds_alternative<Integer>(base) && std::holds_alternative<Integer>(exponent))
        return integer_power(std::get<Integer>(base), std::get<Integer>(exponent));
    return float_power(to_double(base), to_double(exponent));
}

Number negate(const Number &a) {
    if (const auto *i = std::get_if<Integer>(&a))
        return Integer(-*i);
    return -std::get<double>(a);
}

std::optional<std::string> format_answer(const Number &value) {
    const double approx = to_double(value);
    if (!std::isfinite(approx) || std::fabs(approx) > ANSWER_BOUND)
        return std::nullopt;
    if (const auto *i = std::get_if<Integer>(&value))
        return i->str();
    if (std::trunc(approx) == approx)
        return whole_double_to_integer(approx).str(); // also turns -0.0 into "0"
    // The C "%.10g" form, without the process locale's say in the decimal point.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, approx, std::chars_format::general, 10);
    return std::string(buffer, result.ptr);
}

} // namespace orva::arithmetic
