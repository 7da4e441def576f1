#pragma once

#include <curl/curl.h>

namespace orva::net {

// The libcurl functions the HTTP client calls. libcurl and the TLS and protocol libraries it
// brings are loaded on the first request rather than at start-up, which keeps the window's
// start-up time and resident memory down.
struct CurlApi {
    decltype(&curl_global_init) global_init;
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_cleanup) easy_cleanup;
    CURLcode (*easy_setopt)(CURL *, CURLoption, ...);
    CURLcode (*easy_getinfo)(CURL *, CURLINFO, ...);
    decltype(&curl_easy_strerror) easy_strerror;
    decltype(&curl_slist_append) slist_append;
    decltype(&curl_slist_free_all) slist_free_all;
    // The multi interface, which lets a transfer be waited on in short slices (to notice a stop).
    decltype(&curl_multi_init) multi_init;
    decltype(&curl_multi_cleanup) multi_cleanup;
    decltype(&curl_multi_add_handle) multi_add_handle;
    decltype(&curl_multi_remove_handle) multi_remove_handle;
    decltype(&curl_multi_perform) multi_perform;
    decltype(&curl_multi_wait) multi_wait;
    decltype(&curl_multi_info_read) multi_info_read;
    // libcurl 7.66 and later; nullptr before (multi_wait stands in).
    decltype(&curl_multi_poll) multi_poll;
};

// The loaded and initialised library, or nullptr when it cannot be loaded.
const CurlApi *curl_api();

} // namespace orva::net
