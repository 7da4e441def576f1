/*
 * Finds libcurl at run time and fills a table of its functions, so the program can start on a
 * machine without it. The table is handed out only when every required function was found and the
 * global initialisation succeeded; otherwise callers of curl_api get null and must check for it.
 */
#include "orva/net/curl_api.hpp"

#include <optional>

#include "orva/platform/shared_library.hpp"

namespace orva::net {
namespace {

// The function type is deduced from the table's field, so each field must be declared with the
// exact signature of the symbol bound to it.
template <typename Function> bool bind(const platform::SharedLibrary &library, const char *name, Function &out) {
    out = reinterpret_cast<Function>(library.symbol(name));
    return out != nullptr;
}

std::optional<CurlApi> load() {
    const auto library =
        platform::SharedLibrary::open({"libcurl.so.4", "libcurl.so", "libcurl-x64.dll", "libcurl.dll"});
    if (!library)
        return std::nullopt;
    // Value-initialised, so a field that was never bound is null.
    CurlApi api{};
    const bool complete =
        bind(*library, "curl_global_init", api.global_init) && bind(*library, "curl_easy_init", api.easy_init) &&
        bind(*library, "curl_easy_cleanup", api.easy_cleanup) && bind(*library, "curl_easy_setopt", api.easy_setopt) &&
        bind(*library, "curl_easy_getinfo", api.easy_getinfo) &&
        bind(*library, "curl_easy_strerror", api.easy_strerror) &&
        bind(*library, "curl_slist_append", api.slist_append) &&
        bind(*library, "curl_slist_free_all", api.slist_free_all) &&
        bind(*library, "curl_multi_init", api.multi_init) && bind(*library, "curl_multi_cleanup", api.multi_cleanup) &&
        bind(*library, "curl_multi_add_handle", api.multi_add_handle) &&
        bind(*library, "curl_multi_remove_handle", api.multi_remove_handle) &&
        bind(*library, "curl_multi_perform", api.multi_perform) && bind(*library, "curl_multi_wait", api.multi_wait) &&
        bind(*library, "curl_multi_info_read", api.multi_info_read);
    // The result is ignored on purpose: older libraries lack this function, so its field may be
    // null and must be tested before use.
    bind(*library, "curl_multi_poll", api.multi_poll); // optional
    // The completeness test comes first, because global_init may be null when it fails.
    if (!complete || api.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        return std::nullopt;
    return api;
}

} // namespace

const CurlApi *curl_api() {
    // Loaded and initialised once for the whole process: curl_global_init is not thread-safe.
    static const std::optional<CurlApi> api = load();
    // A failed load is remembered too, so a library installed later is noticed only after a
    // restart.
    return api ? &*api : nullptr;
}

} // namespace orva::net
