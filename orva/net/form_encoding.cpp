/*
 * Builds a form-encoded string: form_query passes each key and value through form_encode, so the
 * only bare "=" and "&" in the result are the separators it adds itself.
 */
#include "orva/net/form_encoding.hpp"

namespace orva::net {

std::string form_encode(std::string_view value) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size() * 3);
    // Read as unsigned so that bytes from 0x80 up stay positive and c >> 4 stays within HEX: 0xC3
    // becomes "%C3".
    for (unsigned char c : value) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 0xF];
        }
    }
    return out;
}

std::string form_query(const std::vector<std::pair<std::string, std::string>> &pairs) {
    std::string out;
    for (const auto &[key, value] : pairs) {
        if (!out.empty())
            out += '&';
        out += form_encode(key) + '=' + form_encode(value);
    }
    return out;
}

} // namespace orva::net
