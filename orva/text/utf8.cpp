#include "orva/text/utf8.hpp"

#include "orva/text/ascii.hpp"

#include <cstdint>
#include <cstring>

#include <unicode/ucasemap.h>
#include <unicode/uchar.h>

namespace orva::text {
namespace {

// Length of the valid sequence starting at `i`, or 0 when the bytes there are not valid UTF-8.
std::size_t valid_sequence_length(std::string_view s, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80)
        return 1;
    auto cont = [&](std::size_t k) {
        return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    };
    if (b0 >= 0xC2 && b0 <= 0xDF)
        return cont(1) ? 2 : 0;
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        if (!cont(1) || !cont(2))
            return 0;
        const auto b1 = static_cast<unsigned char>(s[i + 1]);
        if (b0 == 0xE0 && b1 < 0xA0)
            return 0; // overlong
        if (b0 == 0xED && b1 > 0x9F)
            return 0; // surrogate
        return 3;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        if (!cont(1) || !cont(2) || !cont(3))
            return 0;
        const auto b1 = static_cast<unsigned char>(s[i + 1]);
        if (b0 == 0xF0 && b1 < 0x90)
            return 0;
        if (b0 == 0xF4 && b1 > 0x8F)
            return 0;
        return 4;
    }
    return 0;
}

char32_t decode_at(std::string_view s, std::size_t i, std::size_t len) {
    const auto b = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[i + k])); };
    switch (len) {
    case 1:
        return b(0);
    case 2:
        return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3:
        return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    default:
        return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    }
}

// Byte length of the code point that starts at `i` in text already known to be valid.
std::size_t step(std::string_view s, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    std::size_t n = b0 < 0x80 ? 1 : b0 < 0xE0 ? 2 : b0 < 0xF0 ? 3 : 4;
    return std::min(n, s.size() - i);
}

std::size_t byte_offset(std::string_view s, std::size_t code_points) {
    std::size_t i = 0;
    while (code_points > 0 && i < s.size()) {
        i += step(s, i);
        --code_points;
    }
    return i;
}

bool in_set(std::u32string_view set, char32_t c) {
    return set.find(c) != std::u32string_view::npos;
}

} // namespace

bool is_valid_utf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        // Runs of ASCII, the common case, eight bytes at a time: every regex search over a
        // long reply starts with this check.
        std::uint64_t word = 0;
        while (i + sizeof word <= bytes.size() &&
               (std::memcpy(&word, bytes.data() + i, sizeof word), (word & 0x8080808080808080ULL) == 0))
            i += sizeof word;
        if (i == bytes.size())
            break;
        const auto n = valid_sequence_length(bytes, i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

std::string decode_lossy(std::string_view bytes) {
    if (is_valid_utf8(bytes))
        return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + 8);
    for (std::size_t i = 0; i < bytes.size();) {
        const auto n = valid_sequence_length(bytes, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(bytes.substr(i, n));
            i += n;
        }
    }
    return out;
}

std::size_t length(std::string_view text) {
    std::size_t count = 0;
    for (unsigned char c : text)
        count += (c & 0xC0) != 0x80;
    return count;
}

std::string_view prefix(std::string_view text, std::size_t count) {
    return text.substr(0, byte_offset(text, count));
}

std::string_view substr(std::string_view text, std::size_t start, std::size_t count) {
    const auto from = byte_offset(text, start);
    auto rest = text.substr(from);
    if (count == std::string_view::npos)
        return rest;
    return rest.substr(0, byte_offset(rest, count));
}

std::string encode(char32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

std::u32string to_u32(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto n = valid_sequence_length(text, i);
        if (n == 0) {
            out += U'\uFFFD';
            ++i;
        } else {
            out += decode_at(text, i, n);
            i += n;
        }
    }
    return out;
}

std::string from_u32(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text)
        out += encode(c);
    return out;
}

bool is_unicode_space(char32_t c) {
    if (c < 0x80)
        return c == ' ' || (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x1F);
    return u_isUWhiteSpace(static_cast<UChar32>(c)) || c == 0x85;
}

std::string_view trim(std::string_view text) {
    auto s = to_u32(text);
    std::size_t first = 0, last = s.size();
    while (first < last && is_unicode_space(s[first]))
        ++first;
    while (last > first && is_unicode_space(s[last - 1]))
        --last;
    return substr(text, first, last - first);
}

std::string_view trim_left_chars(std::string_view text, std::string_view chars) {
    const auto set = to_u32(chars);
    std::size_t i = 0;
    while (i < text.size()) {
        const auto n = valid_sequence_length(text, i);
        if (n == 0 || !in_set(set, decode_at(text, i, n)))
            break;
        i += n;
    }
    return text.substr(i);
}

std::string_view trim_chars(std::string_view text, std::string_view chars) {
    const auto set = to_u32(chars);
    text = trim_left_chars(text, chars);
    // Walk back over whole code points.
    std::size_t end = text.size();
    while (end > 0) {
        std::size_t start = end - 1;
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
            --start;
        const auto n = valid_sequence_length(text, start);
        if (n != end - start || !in_set(set, decode_at(text, start, n)))
            break;
        end = start;
    }
    return text.substr(0, end);
}

bool starts_with(std::string_view text, std::string_view head) {
    return text.starts_with(head);
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

std::string fold(std::string_view text) {
    bool ascii = true;
    for (unsigned char c : text) {
        if (c >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return ascii_lower(text);
    if (!is_valid_utf8(text))
        return fold(decode_lossy(text));
    // Folding straight on UTF-8 avoids two conversions through UTF-16.
    static UCaseMap *const map = [] {
        UErrorCode status = U_ZERO_ERROR;
        return ucasemap_open(nullptr, U_FOLD_CASE_DEFAULT, &status);
    }();
    std::string out(text.size() + text.size() / 2 + 16, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t n = ucasemap_utf8FoldCase(map, out.data(), static_cast<int32_t>(out.size()), text.data(),
                                                static_cast<int32_t>(text.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.assign(static_cast<std::size_t>(n), '\0');
            continue;
        }
        if (U_FAILURE(status))
            return std::string(text);
        out.resize(static_cast<std::size_t>(n));
        break;
    }
    return out;
}

std::string title_case(std::string_view text) {
    std::string out;
    bool after_cased = false;
    for (char32_t c : to_u32(text)) {
        const auto cp = static_cast<UChar32>(c);
        out += encode(static_cast<char32_t>(after_cased ? u_tolower(cp) : u_totitle(cp)));
        after_cased = u_hasBinaryProperty(cp, UCHAR_CASED);
    }
    return out;
}

} // namespace orva::text
