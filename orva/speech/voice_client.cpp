#include "orva/speech/voice_client.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

#include "orva/platform/trusted_roots.hpp"
#include "orva/speech/voice_protocol.hpp"
#include "orva/text/path.hpp"

namespace orva {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;
using SteadyClock = std::chrono::steady_clock;
namespace vp = voice_protocol;

// What the server's clock says minus ours, learnt from a refused handshake; shared by every
// connection of the process, since the token depends on it.
std::atomic<std::int64_t> clock_skew_seconds{0};

struct Origin {
    bool tls = true;
    std::string host;
    std::string port;
};

std::optional<Origin> parse_origin(std::string_view url) {
    Origin origin;
    if (url.starts_with("wss://")) {
        url.remove_prefix(6);
        origin.port = "443";
    } else if (url.starts_with("ws://")) {
        url.remove_prefix(5);
        origin.tls = false;
        origin.port = "80";
    } else {
        return std::nullopt;
    }
    while (url.ends_with('/'))
        url.remove_suffix(1);
    if (url.empty() || url.find('/') != std::string_view::npos)
        return std::nullopt;
    if (const auto colon = url.rfind(':'); colon != std::string_view::npos) {
        origin.port = std::string(url.substr(colon + 1));
        url = url.substr(0, colon);
    }
    origin.host = std::string(url);
    if (origin.host.empty() || origin.port.empty())
        return std::nullopt;
    return origin;
}

enum class Stop { None, Cancelled, TimedOut };

// Runs one asynchronous step on the connection's own io_context until it completes, its
// deadline passes or the cancel event is set. A step that does not finish is aborted by closing
// the socket, and its handler is run before returning, so nothing outlives the call.
class Driver {
  public:
    Driver(net::io_context &io, const CancelEvent *cancel, std::function<void()> abort)
        : io_(io), cancel_(cancel), abort_(std::move(abort)) {
        if (cancel_)
            subscription_ = cancel_->on_set([this] { io_.stop(); });
    }

    template <class Start> std::pair<Stop, beast::error_code> run(Start start, SteadyClock::time_point deadline) {
        std::optional<beast::error_code> result;
        start([&result](beast::error_code ec, auto &&...) { result = ec; });
        io_.restart();
        Stop stop = Stop::None;
        while (!result) {
            if (cancel_ && cancel_->is_set()) {
                stop = Stop::Cancelled;
                break;
            }
            if (io_.run_one_until(deadline) == 0 && !result && !(cancel_ && cancel_->is_set()) &&
                SteadyClock::now() >= deadline) {
                stop = Stop::TimedOut;
                break;
            }
        }
        if (!result) {
            abort_();
            io_.restart();
            while (!result && io_.run_one() > 0) {
            }
        }
        return {stop, result.value_or(beast::error_code{})};
    }

  private:
    net::io_context &io_;
    const CancelEvent *cancel_;
    std::function<void()> abort_;
    CancelEvent::Subscription subscription_;
};

// The name lookup runs on a thread of its own: getaddrinfo cannot be interrupted, so a cancel or
// a deadline leaves it to finish by itself instead of waiting for it (asio's own resolver would
// hold the caller, and its io_context's destruction, until the lookup gave up).
struct Lookup {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    beast::error_code error;
    std::vector<tcp::endpoint> endpoints;
};

std::pair<Stop, beast::error_code> look_up(const Origin &origin, SteadyClock::time_point deadline,
                                           const CancelEvent *cancel, std::vector<tcp::endpoint> &endpoints) {
    auto lookup = std::make_shared<Lookup>();
    std::thread([lookup, host = origin.host, port = origin.port] {
        net::io_context io;
        tcp::resolver resolver(io);
        beast::error_code error;
        const auto results = resolver.resolve(host, port, error);
        std::lock_guard lock(lookup->mutex);
        for (const auto &entry : results)
            lookup->endpoints.push_back(entry.endpoint());
        lookup->error = error;
        lookup->done = true;
        lookup->finished.notify_all();
    }).detach();
    CancellableWait wait(lookup->mutex, lookup->finished, cancel);
    const bool done = wait.wait_until(deadline, [&] { return lookup->done; });
    if (wait.cancelled())
        return {Stop::Cancelled, {}};
    if (!done)
        return {Stop::TimedOut, {}};
    endpoints = lookup->endpoints;
    return {Stop::None, lookup->error};
}

// The system's trusted authorities: where the platform hands them over (Windows' store), each
// goes into the context's store; elsewhere OpenSSL's default paths are the system's.
void trust_system_roots(ssl::context &context) {
    const auto roots = platform::trusted_root_certificates();
    if (roots.empty()) {
        context.set_default_verify_paths();
        return;
    }
    X509_STORE *store = SSL_CTX_get_cert_store(context.native_handle());
    for (const auto &der : roots) {
        const auto *bytes = reinterpret_cast<const unsigned char *>(der.data());
        if (X509 *certificate = d2i_X509(nullptr, &bytes, static_cast<long>(der.size()))) {
            X509_STORE_add_cert(store, certificate);
            X509_free(certificate);
        }
    }
}

[[noreturn]] void timed_out() {
    throw VoiceError("Servis suara tidak menjawab dalam had masa.");
}

struct Limits {
    SteadyClock::time_point overall;
    std::chrono::milliseconds connect;
    std::chrono::milliseconds read;
    SteadyClock::time_point connect_deadline() const { return std::min(overall, SteadyClock::now() + connect); }
    SteadyClock::time_point read_deadline() const { return std::min(overall, SteadyClock::now() + read); }
};

// Why a handshake was refused.
struct Refused {
    unsigned status = 0;
    std::string date;
};

// One connection carrying one request. Returns false when cancelled.
template <class Ws>
bool run_request(Ws &ws, net::io_context &io, const Origin &origin, const std::string &target,
                 const std::string &message_ssml, const platform::Clock &clock, const Limits &limits,
                 const CancelEvent *cancel, const std::function<void(std::string_view)> &on_audio,
                 std::optional<Refused> &refused) {
    auto &lowest = beast::get_lowest_layer(ws);
    Driver driver(io, cancel, [&lowest] { lowest.socket().close(); });
    auto check = [](std::pair<Stop, beast::error_code> outcome, const char *what) {
        if (outcome.first == Stop::TimedOut)
            timed_out();
        if (outcome.first == Stop::Cancelled)
            return false;
        if (outcome.second)
            throw VoiceError(std::string("Servis suara gagal (") + what + "): " + outcome.second.message());
        return true;
    };

    const auto connect_deadline = limits.connect_deadline();
    std::vector<tcp::endpoint> endpoints;
    if (!check(look_up(origin, connect_deadline, cancel, endpoints), "alamat"))
        return false;
    if (!check(driver.run([&](auto handler) { lowest.async_connect(endpoints, handler); }, connect_deadline),
               "sambungan"))
        return false;
    beast::error_code ignored;
    lowest.socket().set_option(tcp::no_delay(true), ignored);
    if constexpr (!std::is_same_v<typename Ws::next_layer_type, beast::tcp_stream>) {
        // SSL_set_tlsext_host_name without its C cast.
        if (!SSL_ctrl(ws.next_layer().native_handle(), SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
                      const_cast<char *>(origin.host.c_str())))
            throw VoiceError("Servis suara gagal (TLS): nama hos");
        if (!check(driver.run([&](auto handler) { ws.next_layer().async_handshake(ssl::stream_base::client, handler); },
                              connect_deadline),
                   "TLS"))
            return false;
    }

    ws.set_option(websocket::stream_base::decorator([](websocket::request_type &request) {
        request.set(http::field::pragma, "no-cache");
        request.set(http::field::cache_control, "no-cache");
        request.set(http::field::origin, vp::constants().origin);
        request.set(http::field::user_agent, vp::user_agent());
        request.set(http::field::accept_encoding, "gzip, deflate");
        request.set(http::field::accept_language, "en-US,en;q=0.9");
        request.set(http::field::cookie, "muid=" + vp::random_hex(16, true) + ";");
    }));
    const bool default_port = origin.port == (origin.tls ? "443" : "80");
    const std::string host = default_port ? origin.host : origin.host + ":" + origin.port;
    websocket::response_type response;
    auto shake =
        driver.run([&](auto handler) { ws.async_handshake(response, host, target, handler); }, connect_deadline);
    if (shake.first == Stop::None && shake.second == websocket::error::upgrade_declined) {
        refused = Refused{response.result_int(), std::string(response[http::field::date])};
        return true;
    }
    if (!check(shake, "jabat tangan"))
        return false;

    const auto now = clock.wall_now() + std::chrono::seconds(clock_skew_seconds.load());
    const auto stamp = vp::js_timestamp(now);
    for (const auto &text : {vp::speech_config_message(stamp), message_ssml}) {
        ws.text(true);
        if (!check(
                driver.run([&](auto handler) { ws.async_write(net::buffer(text), handler); }, limits.read_deadline()),
                "hantar"))
            return false;
    }

    bool got_audio = false;
    while (true) {
        beast::flat_buffer buffer;
        if (!check(driver.run([&](auto handler) { ws.async_read(buffer, handler); }, limits.read_deadline()), "terima"))
            return false;
        const std::string_view frame(static_cast<const char *>(buffer.data().data()), buffer.size());
        if (ws.got_binary()) {
            auto message = vp::parse_binary_frame(frame);
            if (!message || message->header("Path") != "audio")
                throw VoiceError("Servis suara menghantar bingkai yang tidak dikenali.");
            if (!message->body.empty()) {
                got_audio = true;
                on_audio(message->body);
            }
            if (cancel && cancel->is_set())
                return false;
            continue;
        }
        auto message = vp::parse_text_frame(frame);
        if (message && message->header("Path") == "turn.end")
            break;
    }
    if (!got_audio)
        throw VoiceError("Servis suara tamat tanpa audio.");
    // A polite close, but never waited on for long.
    const auto close_deadline = std::min(limits.overall, SteadyClock::now() + std::chrono::milliseconds(500));
    driver.run([&](auto handler) { ws.async_close(websocket::close_code::normal, handler); }, close_deadline);
    return true;
}

} // namespace

VoiceClient::VoiceClient(VoiceClientOptions options, const platform::Clock &clock)
    : options_(std::move(options)), clock_(clock) {}

bool VoiceClient::usable() const {
    return parse_origin(options_.url).has_value();
}

void VoiceClient::stream(const VoiceRequest &request, const std::function<void(std::string_view)> &on_audio,
                         const CancelEvent *cancel, Deadline deadline) const {
    const auto origin = parse_origin(options_.url);
    if (!origin)
        throw VoiceError("Alamat servis suara tidak sah: " + options_.url);
    const Limits limits{deadline.value_or(SteadyClock::time_point::max()), options_.connect_timeout,
                        options_.read_timeout};
    vp::Prosody prosody{request.rate, request.volume, request.pitch};
    for (const auto &chunk : vp::split_requests(vp::escape_text(request.text), vp::constants().max_request_bytes)) {
        const auto message_ssml = vp::ssml(request.voice, prosody, chunk);
        // A refused handshake is tried once more after taking the server's clock.
        for (int attempt = 0;; ++attempt) {
            if (cancel && cancel->is_set())
                return;
            const auto now = clock_.wall_now() + std::chrono::seconds(clock_skew_seconds.load());
            const auto unix_now = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
            const auto target = vp::request_target(unix_now);
            const auto ssml_message = vp::ssml_message(vp::uuid4_hex(), vp::js_timestamp(now), message_ssml);
            std::optional<Refused> refused;
            net::io_context io;
            bool finished = false;
            if (origin->tls) {
                ssl::context context(ssl::context::tls_client);
                trust_system_roots(context);
                context.set_verify_mode(ssl::verify_peer);
                context.set_verify_callback(ssl::host_name_verification(origin->host));
                websocket::stream<beast::ssl_stream<beast::tcp_stream>> ws(io, context);
                finished =
                    run_request(ws, io, *origin, target, ssml_message, clock_, limits, cancel, on_audio, refused);
            } else {
                websocket::stream<beast::tcp_stream> ws(io);
                finished =
                    run_request(ws, io, *origin, target, ssml_message, clock_, limits, cancel, on_audio, refused);
            }
            if (!finished)
                return;
            if (!refused)
                break;
            if (refused->status == 403 && attempt == 0) {
                if (auto server = vp::parse_http_date(refused->date)) {
                    const auto ours =
                        std::chrono::duration_cast<std::chrono::seconds>(clock_.wall_now().time_since_epoch()).count();
                    clock_skew_seconds.store(*server - ours);
                    continue;
                }
            }
            throw VoiceError("Servis suara menolak sambungan (HTTP " + std::to_string(refused->status) + ").");
        }
    }
}

void VoiceClient::save(const VoiceRequest &request, const std::filesystem::path &file, const CancelEvent *cancel,
                       Deadline deadline) const {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out)
        throw VoiceError("Fail audio tidak dapat ditulis: " + text::utf8(file));
    stream(
        request,
        [&out](std::string_view audio) { out.write(audio.data(), static_cast<std::streamsize>(audio.size())); }, cancel,
        deadline);
    if (cancel && cancel->is_set())
        throw VoiceError("Dibatalkan.");
    out.flush();
    if (!out)
        throw VoiceError("Fail audio tidak dapat ditulis: " + text::utf8(file));
}

} // namespace orva
