#pragma once

// Address building and text shaping shared by the facade's web and video operations; not part
// of its interface.
#include <string>
#include <string_view>

namespace orva {

// Google's web search page for `query`.
std::string web_search_url(std::string_view query);
// The video site's results page and watch page under `base` (no trailing "/").
std::string youtube_results_url(std::string_view base, std::string_view query);
std::string youtube_watch_url(std::string_view base, std::string_view video_id);

// White space trimmed from both ends, then spaces and periods.
std::string_view trim_target(std::string_view text);

} // namespace orva
