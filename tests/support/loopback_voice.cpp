/*
 * Plays the server side of a speech-over-WebSocket exchange with blocking calls, giving each
 * accepted connection a thread of its own. The accept thread passes the socket to Impl::serve,
 * which adds TLS if configured; serve_on then records the handshake, takes two messages and
 * streams the MP3 in frames, leaving this script early where the Setup asks for it. One mutex
 * guards the setup, the records and the stop flag, and the destructor raises that flag and cuts
 * the sockets so that blocked threads can be joined. The free functions at the end run external
 * programs to make and decode speech, and write an ALSA configuration.
 */
#include "tests/support/loopback_voice.hpp"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "orva/platform/process.hpp"
#include "tests/support/temp_dir.hpp"

namespace orva::test {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;
namespace ssl = net::ssl;

std::string lower(std::string s) {
    // The cast to unsigned char matters: std::tolower is undefined for negative values, which a
    // plain char can hold for bytes above 127.
    for (auto &c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string text_frame(const std::string &path, const std::string &body) {
    return "X-RequestId:0123456789abcdef0123456789abcdef\r\nContent-Type:application/json; "
           "charset=utf-8\r\nPath:" +
           path + "\r\n\r\n" + body;
}

// A binary frame is a two-byte big-endian header length, the header text, then the payload. With a
// payload the header is 102 bytes, so the frame starts 0x00 0x66; an empty payload gives the end
// marker, whose 58-byte header (0x00 0x3A) has no Content-Type or X-StreamId.
std::string audio_frame(std::string_view payload) {
    const std::string head = payload.empty()
                                 ? "X-RequestId:0123456789abcdef0123456789abcdef\r\nPath:audio\r\n"
                                 : "X-RequestId:0123456789abcdef0123456789abcdef\r\nContent-Type:audio/mpeg\r\n"
                                   "X-StreamId:ABCDEF\r\nPath:audio\r\n";
    std::string frame;
    frame += static_cast<char>((head.size() >> 8) & 0xff);
    frame += static_cast<char>(head.size() & 0xff);
    frame += head;
    frame.append(payload);
    return frame;
}

} // namespace

struct LoopbackVoiceServer::Impl {
    // Declared first so that it is destroyed last: the acceptor and the sockets below refer to it.
    // It is never run, because all the socket calls here block.
    net::io_context io;
    std::optional<ssl::context> tls;
    tcp::acceptor acceptor{io};
    int port = 0;
    mutable std::mutex mutex;
    // Wakes both the connections that hang on purpose and those pausing between chunks, so that
    // neither delays the destructor.
    std::condition_variable stopping_changed;
    bool stopping = false;
    Setup setup;
    int handshakes = 0;
    int tls_refusals = 0;
    std::vector<Connection> connections;
    // Holds each accepted socket until the server is destroyed, so that the destructor can cut it.
    // A connection's thread returning therefore does not close its socket; paths that must hang up
    // call shutdown themselves.
    std::vector<std::shared_ptr<tcp::socket>> sockets;
    std::vector<std::thread> threads;
    std::thread accept_thread;

    void wait_for_stop() {
        std::unique_lock lock(mutex);
        stopping_changed.wait(lock, [this] { return stopping; });
    }
    bool stopped() {
        std::lock_guard lock(mutex);
        return stopping;
    }

    // Runs on the connection's own thread. A failed TLS handshake is only counted: serve_on is not
    // reached, so connections() gets no entry for it.
    void serve(std::shared_ptr<tcp::socket> socket, const std::string &mp3) {
        if (!tls) {
            serve_on(*socket, socket, mp3);
            return;
        }
        ssl::stream<tcp::socket &> stream(*socket, *tls);
        beast::error_code ec;
        stream.handshake(ssl::stream_base::server, ec);
        if (ec) {
            std::lock_guard lock(mutex);
            ++tls_refusals;
            return;
        }
        serve_on(stream, socket, mp3);
    }

    template <class Stream>
    void serve_on(Stream &stream, const std::shared_ptr<tcp::socket> &socket, const std::string &mp3) {
        // The setup is copied once, so a later set() does not change the behaviour of a connection
        // already under way. The record is found by index each time, since another connection's
        // emplace_back may move the vector's elements.
        Setup current;
        std::size_t index = 0;
        {
            std::lock_guard lock(mutex);
            current = setup;
            index = connections.size();
            connections.emplace_back();
        }
        if (current.behaviour == Behaviour::DropAtConnect) {
            beast::error_code ec;
            socket->shutdown(tcp::socket::shutdown_both, ec);
            socket->close(ec);
            return;
        }
        beast::flat_buffer buffer;
        http::request<http::string_body> request;
        beast::error_code ec;
        http::read(stream, buffer, request, ec);
        if (ec)
            return;
        bool forbid = false;
        {
            std::lock_guard lock(mutex);
            auto &record = connections[index];
            record.target = std::string(request.target());
            for (const auto &field : request)
                record.headers[lower(std::string(field.name_string()))] = std::string(field.value());
            // The count is shared by all connections and restarts at set(). With forbid_first = 2,
            // counts 0 and 1 are refused and count 2 goes through. A handshake that is then left
            // hanging is counted too.
            forbid = handshakes++ < current.forbid_first;
        }
        if (current.behaviour == Behaviour::HangBeforeHandshake) {
            wait_for_stop();
            return;
        }
        if (forbid) {
            http::response<http::string_body> refusal{http::status::forbidden, request.version()};
            refusal.set(http::field::date, current.date);
            refusal.body() = "Forbidden";
            refusal.prepare_payload();
            http::write(stream, refusal, ec);
            // Needed for the client to see the end of the connection, as the sockets list still
            // owns this socket after the return.
            socket->shutdown(tcp::socket::shutdown_both, ec);
            return;
        }
        websocket::stream<Stream &> ws(stream);
        // The request was already read by hand to record it, so accept is given that request
        // instead of reading one from the stream.
        ws.accept(request, ec);
        if (ec)
            return;
        {
            std::lock_guard lock(mutex);
            connections[index].upgraded = true;
        }
        if (current.behaviour == Behaviour::HangAfterHandshake) {
            wait_for_stop();
            return;
        }
        // speech.config, then one ssml request.
        for (int i = 0; i < 2; ++i) {
            beast::flat_buffer message;
            ws.read(message, ec);
            if (ec)
                return;
            // Taken only after the blocking read and released at the end of each pass, so a silent
            // client does not hold up the other connections or the accessors.
            std::lock_guard lock(mutex);
            connections[index].messages.push_back(beast::buffers_to_string(message.data()));
            if (i == 1)
                connections[index].requested = std::chrono::steady_clock::now();
        }
        auto send_text = [&](const std::string &path, const std::string &body) {
            ws.text(true);
            ws.write(net::buffer(text_frame(path, body)), ec);
        };
        auto send_binary = [&](std::string_view payload) {
            ws.binary(true);
            ws.write(net::buffer(audio_frame(payload)), ec);
        };
        send_text("turn.start", "{\"context\":{\"serviceTag\":\"loopback\"}}");
        send_text("response", "{\"context\":{\"serviceTag\":\"loopback\"},\"audio\":{\"type\":\"inline\"}}");
        if (current.behaviour != Behaviour::NoAudio) {
            // AudioThenDrop stops at half the MP3: 3000 bytes give a limit of 1500, sent with the
            // default chunk size as 1200 and then 300 bytes. The other behaviours that get here
            // send all of it.
            const std::size_t limit =
                current.behaviour == Behaviour::AudioThenDrop ? std::min(mp3.size(), mp3.size() / 2) : mp3.size();
            // chunk_bytes must be above zero or `at` would not advance. A failed write ends the
            // loop, and an empty MP3 sends no audio frame and leaves first_audio_sent unset.
            for (std::size_t at = 0; at < limit && !ec; at += current.chunk_bytes) {
                if (at > 0 && current.chunk_interval.count() > 0) {
                    std::unique_lock lock(mutex);
                    // Waits out the interval without the mutex held; true means the server is
                    // stopping, so the rest of the audio is given up.
                    if (stopping_changed.wait_for(lock, current.chunk_interval, [this] { return stopping; }))
                        return;
                }
                if (at == 0) {
                    std::lock_guard lock(mutex);
                    connections[index].first_audio_sent = std::chrono::steady_clock::now();
                }
                send_binary(std::string_view(mp3).substr(at, std::min(current.chunk_bytes, limit - at)));
            }
            // The cut comes before the end marker and turn.end, so the client has audio but no
            // sign that it is complete.
            if (current.behaviour == Behaviour::AudioThenDrop) {
                socket->shutdown(tcp::socket::shutdown_both, ec);
                socket->close(ec);
                return;
            }
            send_binary({});
        }
        send_text("turn.end", "{}");
        beast::flat_buffer rest;
        // Blocks until the client closes or the destructor shuts the socket down; the result does
        // not matter.
        ws.read(rest, ec); // the client's close
    }
};

LoopbackVoiceServer::LoopbackVoiceServer(std::string mp3, std::optional<TlsIdentity> tls)
    : mp3_(std::move(mp3)), impl_(std::make_unique<Impl>()) {
    auto &impl = *impl_;
    if (tls) {
        impl.tls.emplace(ssl::context::tls_server);
        impl.tls->use_certificate_chain(net::buffer(tls->certificate_chain));
        impl.tls->use_private_key(net::buffer(tls->private_key), ssl::context::pem);
    }
    // Port 0 lets the system choose, so the real number can be read only after bind. It is stored
    // before the accept thread starts and not changed later, which is why url() reads it without
    // the lock.
    tcp::endpoint endpoint(net::ip::make_address("127.0.0.1"), 0);
    impl.acceptor.open(endpoint.protocol());
    impl.acceptor.set_option(net::socket_base::reuse_address(true));
    impl.acceptor.bind(endpoint);
    impl.acceptor.listen();
    impl.port = impl.acceptor.local_endpoint().port();
    impl.accept_thread = std::thread([this] {
        auto &impl = *impl_;
        while (true) {
            auto socket = std::make_shared<tcp::socket>(impl.io);
            beast::error_code ec;
            impl.acceptor.accept(*socket, ec);
            // The stop flag is checked after accept because the destructor's own connection
            // arrives here like a client's and must not be served.
            if (ec || impl.stopped())
                return;
            // Each frame goes out as it is written, as the real service streams.
            socket->set_option(tcp::no_delay(true), ec);
            std::lock_guard lock(impl.mutex);
            impl.sockets.push_back(socket);
            impl.threads.emplace_back([this, socket] { impl_->serve(socket, mp3_); });
        }
    });
}

LoopbackVoiceServer::~LoopbackVoiceServer() {
    auto &impl = *impl_;
    {
        std::lock_guard lock(impl.mutex);
        impl.stopping = true;
        impl.stopping_changed.notify_all();
    }
    // Wake the accept with a connection of our own, then cut every open connection.
    {
        beast::error_code ec;
        tcp::socket wake(impl.io);
        wake.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(impl.port)), ec);
    }
    // The order matters: once the accept thread has ended, no socket or thread can be added, so
    // the lists taken below are complete.
    impl.accept_thread.join();
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(impl.mutex);
        for (auto &socket : impl.sockets) {
            beast::error_code ec;
            socket->shutdown(tcp::socket::shutdown_both, ec);
        }
        // Moved out so that the joins run without the mutex, which the connection threads may
        // still need in order to finish.
        threads = std::move(impl.threads);
    }
    for (auto &thread : threads)
        thread.join();
}

void LoopbackVoiceServer::set(Setup setup) {
    std::lock_guard lock(impl_->mutex);
    impl_->setup = std::move(setup);
    // Restarting the count makes forbid_first apply afresh to the handshakes that follow this
    // call.
    impl_->handshakes = 0;
}

std::string LoopbackVoiceServer::url() const {
    if (impl_->tls)
        return "wss://127.0.0.1:" + std::to_string(impl_->port);
    return "ws://127.0.0.1:" + std::to_string(impl_->port);
}

int LoopbackVoiceServer::tls_refusals() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->tls_refusals;
}

std::vector<LoopbackVoiceServer::Connection> LoopbackVoiceServer::connections() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->connections;
}

std::string speech_mp3(const std::string &text) {
    static std::mutex mutex;
    static std::map<std::string, std::string> made;
    static TempDir dir;
    // Held while both programs run, so a second caller asking for the same text waits and then
    // finds it in the map.
    std::lock_guard lock(mutex);
    if (auto it = made.find(text); it != made.end())
        return it->second;
    // The map's size numbers the files: the first text uses speech0, the next speech1. A failed
    // attempt adds no entry, so its number is used again.
    const auto wav = dir.path() / ("speech" + std::to_string(made.size()) + ".wav");
    const auto mp3 = dir.path() / ("speech" + std::to_string(made.size()) + ".mp3");
    const auto spoken = platform::run({"espeak-ng", "-v", "ms", "-w", wav.string(), text}, std::chrono::seconds(30));
    if (!spoken.ok())
        throw std::runtime_error("espeak-ng could not make the test speech: " + spoken.err + spoken.start_error);
    const auto encoded =
        platform::run({"lame", "--quiet", "--resample", "24", "-m", "m", "-b", "48", wav.string(), mp3.string()},
                      std::chrono::seconds(30));
    if (!encoded.ok())
        throw std::runtime_error("lame could not encode the test speech: " + encoded.err + encoded.start_error);
    return made[text] = read_file(mp3);
}

std::vector<std::int16_t> reference_pcm(const std::string &mp3) {
    TempDir dir;
    const auto file = dir.path() / "in.mp3";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // mpg123 opens it.
    std::ofstream(file, std::ios::binary) << mp3;
    const auto decoded = platform::run({"mpg123", "-q", "-s", "-m", "-r", "24000", "-e", "s16", file.string()},
                                       std::chrono::seconds(30));
    if (!decoded.ok())
        throw std::runtime_error("mpg123 could not decode: " + decoded.err + decoded.start_error);
    // Two bytes make one sample; the division drops an odd last byte and keeps the copy within the
    // output.
    std::vector<std::int16_t> samples(decoded.out.size() / 2);
    std::memcpy(samples.data(), decoded.out.data(), samples.size() * 2);
    return samples;
}

void write_file_sound_device(const std::filesystem::path &home, const std::filesystem::path &out) {
    // Replaces any .asoundrc already in `home`. The path goes between quotes unescaped, so it must
    // not contain a double quote.
    std::ofstream(home / ".asoundrc") << "pcm.!default {\n  type file\n  slave.pcm \"null\"\n  file \"" << out.string()
                                      << "\"\n  format \"raw\"\n}\n";
}

} // namespace orva::test
