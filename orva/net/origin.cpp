#include "orva/net/origin.hpp"

namespace orva::net {
namespace {

// Offset where the path (or query, or fragment) begins; the size when there is none.
std::size_t path_start(std::string_view url) {
    const auto scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos)
        return 0;
    const auto end = url.find_first_of("/?#", scheme_end + 3);
    return end == std::string_view::npos ? url.size() : end;
}

} // namespace

std::string origin_of(std::string_view url) {
    return std::string(url.substr(0, path_start(url)));
}

std::string with_origin(std::string_view url, std::string_view origin) {
    const auto replacement = origin_of(origin);
    if (replacement.empty())
        return std::string(url);
    return replacement + std::string(url.substr(path_start(url)));
}

} // namespace orva::net
