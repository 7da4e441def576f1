#pragma once

#include <string>
#include <string_view>

namespace orva::net {

// application/x-www-form-urlencoded form of one value: spaces become "+", everything outside
// the unreserved set is percent-encoded byte by byte.
std::string form_encode(std::string_view value);

} // namespace orva::net
