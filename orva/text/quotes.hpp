#pragma once

#include <string>
#include <string_view>

// The typographic single quotes that the product's messages put around names and commands.
namespace orva::text {

inline const std::string LQ = "\u2018";
inline const std::string RQ = "\u2019";

// ‘text’
inline std::string quoted(std::string_view text) {
    return LQ + std::string(text) + RQ;
}

} // namespace orva::text
