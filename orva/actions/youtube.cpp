// The video site: searches, and playing the first video of a search.
#include "orva/actions/web_addresses.hpp"
#include "orva/actions/windows_actions.hpp"
#include "orva/net/http_client.hpp"
#include "orva/platform/desktop.hpp"
#include "orva/text/quotes.hpp"
#include "orva/text/regex.hpp"

namespace orva {
namespace {

// Strips slashes until none is left at the end, so "site//" and "site" give the same base. The
// result is a view into the config's own string and holds only while that string is neither
// changed nor destroyed. A setting made of slashes alone ends as an empty view, for which
// ends_with is false, so the loop stops there.
std::string_view base_of(const ActionsConfig &config) {
    std::string_view base = config.youtube_base_url;
    while (base.ends_with('/'))
        base.remove_suffix(1);
    return base;
}

} // namespace

ActionResult WindowsActions::youtube_search(std::string_view query, std::optional<std::string> browser) {
    const auto trimmed = trim_target(query);
    if (trimmed.empty())
        return ActionResult::fail("Nyatakan tajuk lagu atau video yang mahu dibuka.");
    const auto url = youtube_results_url(base_of(config_), trimmed);
    if (browser) {
        auto opened = open_in_browser(url, *browser);
        // A named browser that fails to open ends the method with its own failure, so the success
        // text below is not given.
        if (!opened.success)
            return opened;
    } else {
        platform::open_with_default(url);
    }
    return ActionResult::ok("Saya membuka carian YouTube untuk " + text::quoted(trimmed) + ".");
}

// Finds the first videoRenderer object that opens with a videoId of exactly eleven characters
// before the closing quote, such as "abcdefghijk". An id of another length is passed over, and a
// page without a match gives nullopt. The static pattern is built once, on the first call.
std::optional<std::string> WindowsActions::_extract_youtube_video_id(std::string_view html) {
    static const text::Regex video(R"re("videoRenderer":\{"videoId":"([A-Za-z0-9_-]{11})")re");
    if (auto m = video.search(html))
        return std::string((*m)[1]);
    return std::nullopt;
}

ActionResult WindowsActions::youtube_play(std::string_view query, std::optional<std::string> browser) {
    const auto trimmed = trim_target(query);
    if (trimmed.empty())
        return ActionResult::fail("Nyatakan tajuk lagu atau video yang mahu dimainkan.");
    const auto base = base_of(config_);
    const auto results = youtube_results_url(base, trimmed);

    // Any trouble with the page leaves the results page as the target; it is reported below.
    std::optional<std::string> video_id;
    const auto page = net::get(results,
                               {{"User-Agent", "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 "
                                               "Chrome/126 Safari/537.36"},
                                {"Accept-Language", "ms-MY,ms;q=0.9,en;q=0.8"}},
                               config_.youtube_timeout);
    if (page.ok())
        video_id = _extract_youtube_video_id(page.text());
    // A failed request and a page without a match both leave the id empty, and both lead to the
    // results page.
    const auto target = video_id ? youtube_watch_url(base, *video_id) : results;

    if (browser) {
        auto opened = open_in_browser(target, *browser);
        if (!opened.success)
            return opened;
    } else {
        platform::open_with_default(target);
    }
    if (video_id)
        return ActionResult::ok("Saya memainkan " + text::quoted(trimmed) + " di YouTube.");
    // Still a failure although a page was opened, because the video asked for is not playing.
    return ActionResult::fail("YouTube tidak dapat memilih video pertama secara automatik. Keputusan carian untuk " +
                              text::quoted(trimmed) + " telah dibuka.");
}

} // namespace orva
