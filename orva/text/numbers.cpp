#include "orva/text/numbers.hpp"

#include <unicode/uchar.h>

#include <charconv>

#include "orva/text/utf8.hpp"

namespace orva::text {

int digit_value(char32_t c) {
    return u_charDigitValue(static_cast<UChar32>(c));
}

std::string whole_number_text(std::string_view digits) {
    std::string out;
    for (char32_t c : to_u32(digits)) {
        const int digit = digit_value(c);
        if (digit < 0)
            break;
        if (out.empty() && digit == 0)
            continue;
        out += static_cast<char>('0' + digit);
    }
    return out.empty() ? "0" : out;
}

std::string one_decimal(double value) {
    // to_chars never consults the locale, unlike printf, which a Qt program sets from the user's.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    return std::string(buffer, result.ptr);
}

} // namespace orva::text
