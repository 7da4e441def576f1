#include "orva/text/numbers.hpp"

#include <unicode/uchar.h>

#include "orva/text/utf8.hpp"

namespace orva::text {

int digit_value(char32_t c) { return u_charDigitValue(static_cast<UChar32>(c)); }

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

} // namespace orva::text
