#include "orva/net/http_client.hpp"

#include "orva/text/ascii.hpp"

#include <cstdlib>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <thread>

#include "orva/net/curl_api.hpp"
#include "orva/net/stop_scope.hpp"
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

// What the body callback needs: where the body goes, and what the receiver raised.
struct BodySink {
    const CurlApi *api;
    CURL *curl;
    const std::function<void(std::string_view)> *on_body; // may be empty
    std::string *kept;
    std::exception_ptr failure;
};

size_t on_body(char *data, size_t size, size_t count, void *user) {
    auto &sink = *static_cast<BodySink *>(user);
    const size_t bytes = size * count;
    long status = 0;
    if (*sink.on_body)
        sink.api->easy_getinfo(sink.curl, CURLINFO_RESPONSE_CODE, &status);
    // An error status keeps its body, which says what went wrong.
    if (!*sink.on_body || status < 200 || status >= 300) {
        sink.kept->append(data, bytes);
        return bytes;
    }
    try {
        (*sink.on_body)(std::string_view(data, bytes));
    } catch (...) {
        // Nothing may be thrown through libcurl: the transfer is failed here, and the exception
        // raised again once it has been taken down.
        sink.failure = std::current_exception();
        return bytes == 0 ? 1 : 0;
    }
    return bytes;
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
struct MultiDeleter {
    const CurlApi *api;
    void operator()(CURLM *m) const { api->multi_cleanup(m); }
};

// How long one wait for the connection lasts: with a stop to watch for, short enough that a
// stop ends the exchange well within 50 ms; without one, the wait only bounds libcurl's own.
constexpr int STOP_SLICE_MS = 10;
constexpr int PLAIN_SLICE_MS = 1000;

// One wait for activity on the transfer, at most `slice_ms`.
void wait_for_activity(const CurlApi &api, CURLM *multi, int slice_ms) {
    int ready = 0;
    if (api.multi_poll) {
        api.multi_poll(multi, nullptr, 0, slice_ms, &ready);
        return;
    }
    // Before libcurl 7.66, curl_multi_wait returns at once when it has nothing to wait on.
    const auto start = std::chrono::steady_clock::now();
    api.multi_wait(multi, nullptr, 0, slice_ms, &ready);
    if (ready == 0 && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(1))
        std::this_thread::sleep_for(std::chrono::milliseconds(slice_ms));
}

// Runs the exchange set up on `easy`: libcurl's result, or absent when it was abandoned because
// `stop` was asked for. An abandoned transfer's connection is closed before this returns.
std::optional<CURLcode> perform(const CurlApi &api, CURL *easy, const StopSignal *stop) {
    const auto stopped = [stop] { return stop && stop->requested(); };
    if (stopped())
        return std::nullopt;
    std::unique_ptr<CURLM, MultiDeleter> multi(api.multi_init(), MultiDeleter{&api});
    if (!multi)
        return CURLE_OUT_OF_MEMORY;
    if (api.multi_add_handle(multi.get(), easy) != CURLM_OK)
        return CURLE_FAILED_INIT;
    // Taken off however this ends; taken off mid-transfer, its connection is closed.
    struct Detach {
        const CurlApi &api;
        CURLM *multi;
        CURL *easy;
        ~Detach() { api.multi_remove_handle(multi, easy); }
    } detach{api, multi.get(), easy};

    const int slice = stop ? STOP_SLICE_MS : PLAIN_SLICE_MS;
    for (;;) {
        int running = 0;
        if (const auto code = api.multi_perform(multi.get(), &running); code != CURLM_OK)
            return code == CURLM_OUT_OF_MEMORY ? CURLE_OUT_OF_MEMORY : CURLE_FAILED_INIT;
        if (running == 0)
            break;
        if (stopped())
            return std::nullopt;
        wait_for_activity(api, multi.get(), slice);
        if (stopped())
            return std::nullopt;
    }
    CURLcode result = CURLE_OK;
    int left = 0;
    while (const CURLMsg *message = api.multi_info_read(multi.get(), &left))
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
            result = message->data.result;
    return result;
}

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
    BodySink sink{api, c, &request.on_body, &response.body, nullptr};
    api->easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
    api->easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    api->easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
    api->easy_setopt(c, CURLOPT_HEADERDATA, &response.headers);
    if (request.body) {
        api->easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
        api->easy_setopt(c, CURLOPT_POSTFIELDS, request.body->data());
    }
    if (request.method != "GET" && !(request.method == "POST" && request.body))
        api->easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.c_str());

    const auto result = perform(*api, c, request.stop ? request.stop : current_stop());
    if (sink.failure)
        std::rethrow_exception(sink.failure);
    if (!result) {
        response.stopped = true;
        response.error = "Permintaan dihentikan oleh pengguna.";
        response.body.clear();
        response.headers.clear();
        return response;
    }
    const CURLcode code = *result;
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
