// Web targets, browsers and web searches.
#include <algorithm>

#include "orva/actions/app_tables.hpp"
#include "orva/actions/failure_text.hpp"
#include "orva/actions/web_addresses.hpp"
#include "orva/actions/windows_actions.hpp"
#include "orva/net/form_encoding.hpp"
#include "orva/platform/desktop.hpp"
#include "orva/platform/environment.hpp"
#include "orva/platform/folders.hpp"
#include "orva/platform/process.hpp"
#include "orva/text/ascii.hpp"
#include "orva/text/path.hpp"
#include "orva/text/quotes.hpp"
#include "orva/text/regex.hpp"
#include "orva/text/utf8.hpp"

namespace orva {
namespace {

// The search resumes where the last cut was made, so copies that follow one another all go:
// "google google chrome" becomes "chrome". The part must not be empty, since an empty one is found
// again at the same place and the loop would not end.
void erase_all(std::string &text, std::string_view part) {
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at))
        text.erase(at, part.size());
}

} // namespace

std::string web_search_url(std::string_view query) {
    return "https://www.google.com/search?q=" + net::form_encode(query);
}

std::string youtube_results_url(std::string_view base, std::string_view query) {
    return std::string(base) + "/results?search_query=" + net::form_encode(query);
}

std::string youtube_watch_url(std::string_view base, std::string_view video_id) {
    return std::string(base) + "/watch?v=" + net::form_encode(video_id) + "&autoplay=1";
}

// The result is a view, so the caller's text must outlive it.
std::string_view trim_target(std::string_view text) {
    return text::trim_chars(text::trim(text), " .");
}

// Keys are compared exactly, so the caller folds the text first, as website_address does.
std::optional<std::string_view> site_alias(std::string_view key) {
    for (const auto &row : SITE_ALIASES)
        if (row.key == key)
            return row.url;
    return std::nullopt;
}

// Reduces a typed program to its bare name before the lookup. "C:\Tools\Shutdown.EXE." loses its
// folder, is folded, then drops the period and the ".exe", leaving "shutdown".
bool names_power_program(std::string_view target) {
    auto name = text::trim_chars(text::trim(target), "\"'");
    if (const auto slash = name.find_last_of("/\\"); slash != std::string_view::npos)
        name = name.substr(slash + 1);
    auto key = text::fold(name);
    // Windows drops trailing periods and spaces from a name, so "shutdown." is still shutdown.
    while (!key.empty() && (key.back() == '.' || key.back() == ' '))
        key.pop_back();
    // Must come after the trailing periods are gone, or "shutdown.exe." would keep its extension
    // and miss the table.
    if (key.ends_with(".exe"))
        key.resize(key.size() - 4);
    return std::find(POWER_PROGRAMS.begin(), POWER_PROGRAMS.end(), key) != POWER_PROGRAMS.end();
}

// Returns a pointer to the table's own row, or null when the key is unknown. The loop must keep
// iterating by reference, as the address of a copy would dangle.
const UserFolderAlias *user_folder_alias(std::string_view key) {
    for (const auto &row : USER_FOLDER_ALIASES)
        if (row.key == key)
            return &row;
    return nullptr;
}

std::optional<WindowsActions::WebAddress> WindowsActions::website_address(std::string_view target) {
    // Compiled once, on the first call. The last label needs two or more letters, so
    // "example.com/a" and "nota.txt" match but "v1.2" does not.
    static const text::Regex domain(R"(^(?:www\.)?[\w.-]+\.[a-z]{2,}(?:/.*)?$)", text::RegexFlags::CaseInsensitive);
    const auto trimmed = trim_target(target);
    // Only the alias lookup uses folded text. The addresses below keep the typed case, which can
    // matter in a URL's path.
    if (auto url = site_alias(text::fold(trimmed)))
        return WebAddress{std::string(*url), true};
    // The domain pattern has no place for "://", so without this test a full address would end up
    // as a web search.
    if (text::starts_with_ascii_ci(trimmed, "http://") || text::starts_with_ascii_ci(trimmed, "https://"))
        return WebAddress{std::string(trimmed), true};
    if (domain.contains_match(trimmed))
        return WebAddress{"https://" + std::string(trimmed), false};
    return std::nullopt;
}

std::string WindowsActions::resolve_web_target(std::string_view target) {
    if (auto address = website_address(target))
        return std::move(address->url);
    return web_search_url(trim_target(target));
}

// Accepts a browser's full name: "Google Chrome" is folded and shortened to "chrome". Fixed
// install locations are tried before the executable search, and the first hit wins.
std::optional<std::filesystem::path> WindowsActions::_find_browser(std::string_view browser) {
    auto key = text::fold(browser);
    erase_all(key, "google ");
    erase_all(key, "microsoft ");
    for (const auto &row : BROWSER_PATHS()) {
        if (row.key != key)
            continue;
        for (const auto &location : row.locations) {
            const auto folder = platform::get_env(location.variable);
            // An empty variable counts as unset; joined with the rest, it would give a path
            // relative to the current folder.
            if (!folder || folder->empty())
                continue;
            const auto candidate = text::to_path(*folder) / location.below;
            if (platform::exists(candidate))
                return candidate;
        }
        for (const auto &name : row.search_names)
            if (auto found = platform::find_executable(name))
                return found;
        // The matching row settles the answer, so a known browser that is not installed is not
        // replaced by another.
        return std::nullopt;
    }
    return std::nullopt;
}

ActionResult WindowsActions::open_in_browser(std::string_view target, std::string_view browser) {
    const auto shown = text::title_case(browser);
    const auto executable = _find_browser(browser);
    if (!executable)
        return ActionResult::fail(shown + " tidak ditemui pada komputer ini.");
    const auto url = resolve_web_target(target);
    // The program and the address are separate arguments, so spaces in the browser's path need no
    // quoting here. Success means only that the process started, not that the page loaded.
    if (const auto started = platform::Process::start_detached({text::utf8(*executable), url}); !started.ok())
        return ActionResult::fail("Tidak dapat membuka " + shown + ": " + failure_reason(started));
    return ActionResult::ok("Baik, saya membuka " + std::string(target) + " di " + shown + ".");
}

ActionResult WindowsActions::open_website(std::string_view target) {
    const auto url = resolve_web_target(target);
    // The default browser gives no answer worth reporting, as on Windows.
    platform::open_with_default(url);
    // Shows the resolved address rather than the typed target, which reveals when the target
    // became a web search.
    return ActionResult::ok("Laman " + url + " sedang dibuka.");
}

// The query skips resolve_web_target, so "example.com" is searched for here instead of being
// opened.
ActionResult WindowsActions::web_search(std::string_view query) {
    platform::open_with_default(web_search_url(query));
    return ActionResult::ok("Saya membuka carian web untuk " + text::quoted(query) + ".");
}

} // namespace orva
