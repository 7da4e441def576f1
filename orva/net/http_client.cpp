#include "orva/net/http_client.hpp"

#include "orva/text/ascii.hpp"

#include <cstdlib>

#include <memory>
#include <mutex>

#include "orva/net/curl_api.hpp"
#include "orva/text/utf8.hpp"

namespace orva::net {
namespace {

// Proxies come from the environment, but this machine's own addresses never go through one.
const std::string &loopback_no_proxy() {
    static const std::string list = [] {
        const char *env = std::getenv("no_proxy");
        if (!env)
            env = std::getenv("NO_PROXY");
        std::string value = env ? env : "";
        if (!value.empty())
            value += ",";
        return value + "localhost,127.0.0.1,::1";
    }();
    return list;
}

size_t on_body(char *data, size_t size, size_t count, void *user) {
    static_cast<std::string *>(user)->append(data, size * count);
    return size * count;
}

size_t on_header(char *data, size_t size, size_t count, void *user) {
    auto &headers = *static_cast<std::map<std::string, std::string> *>(user);
    const std::string_view line(data, size * count);
    // A redirect starts a new header block; keep only the final response's headers.
    if (line.starts_with("HTTP/")) {
        headers.clear();
        return size * count;
    }
    const auto colon = line.find(':');
    if (colon != std::string_view::npos)
        headers[text::ascii_lower(text::trim(line.substr(0, colon)))] = std::string(text::trim(line.substr(colon + 1)));
    return size * count;
}

struct CurlDeleter {
    const CurlApi *api;
    void operator()(CURL *c) const { api->easy_cleanup(c); }
};
struct SlistDeleter {
    const CurlApi *api;
    void operator()(curl_slist *l) const { api->slist_free_all(l); }
};

} // namespace

std::string HttpResponse::text() const {
    return text::decode_lossy(body);
}

HttpResponse fetch(const HttpRequest &request) {
    HttpResponse response;
    const CurlApi *api = curl_api();
    if (!api) {
        response.error = "libcurl tidak dapat dimuatkan";
        return response;
    }
    std::unique_ptr<CURL, CurlDeleter> curl(api->easy_init(), CurlDeleter{api});
    if (!curl) {
        response.error = "libcurl tidak dapat dimulakan";
        return response;
    }
    curl_slist *list = nullptr;
    for (const auto &[name, value] : request.headers) {
        const auto line = name + ": " + value;
        if (auto *next = api->slist_append(list, line.c_str()))
            list = next;
    }
    std::unique_ptr<curl_slist, SlistDeleter> headers(list, SlistDeleter{api});

    CURL *c = curl.get();
    char error_buffer[CURL_ERROR_SIZE] = {};
    api->easy_setopt(c, CURLOPT_URL, request.url.c_str());
    api->easy_setopt(c, CURLOPT_ERRORBUFFER, error_buffer);
    api->easy_setopt(c, CURLOPT_NOSIGNAL, 1L); // worker threads: no SIGALRM for DNS time-outs
    api->easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
    api->easy_setopt(c, CURLOPT_FOLLOWLOCATION, request.follow_redirects ? 1L : 0L);
    api->easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
    api->easy_setopt(c, CURLOPT_NOPROXY, loopback_no_proxy().c_str());
    api->easy_setopt(c, CURLOPT_ACCEPT_ENCODING, ""); // every encoding this libcurl can decode
    api->easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    api->easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
    api->easy_setopt(c, CURLOPT_WRITEDATA, &response.body);
    api->easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
    api->easy_setopt(c, CURLOPT_HEADERDATA, &response.headers);
    if (request.body) {
        api->easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
        api->easy_setopt(c, CURLOPT_POSTFIELDS, request.body->data());
    }
    if (request.method != "GET" && !(request.method == "POST" && request.body))
        api->easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.c_str());

    const CURLcode code = api->easy_perform(c);
    if (code != CURLE_OK) {
        response.timed_out = code == CURLE_OPERATION_TIMEDOUT;
        response.error = error_buffer[0] ? std::string(error_buffer) : std::string(api->easy_strerror(code));
        response.body.clear();
        response.headers.clear();
        return response;
    }
    api->easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
    if (char *url = nullptr; api->easy_getinfo(c, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url)
        response.final_url = url;
    return response;
}

HttpResponse get(std::string url, std::vector<std::pair<std::string, std::string>> headers,
                 std::chrono::milliseconds timeout) {
    HttpRequest request;
    request.url = std::move(url);
    request.headers = std::move(headers);
    request.timeout = timeout;
    return fetch(request);
}

} // namespace orva::net
