#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orva::net {

// application/x-www-form-urlencoded form of one value: spaces become "+", everything outside
// the unreserved set is percent-encoded byte by byte.
std::string form_encode(std::string_view value);

// "k1=v1&k2=v2..." with every key and value form-encoded, in the order given.
std::string form_query(const std::vector<std::pair<std::string, std::string>> &pairs);

} // namespace orva::net
