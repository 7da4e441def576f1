#pragma once

#include <string>
#include <string_view>

namespace orva::net {

// "scheme://host[:port]" of an address, without path, query or trailing "/"; empty when the
// text has no "://".
std::string origin_of(std::string_view url);

// `url` with its scheme, host and port replaced by those of `origin` (only its origin counts,
// so a trailing "/" or a path there is ignored); path and query stay as they are. An empty
// origin leaves `url` unchanged.
std::string with_origin(std::string_view url, std::string_view origin);

} // namespace orva::net
