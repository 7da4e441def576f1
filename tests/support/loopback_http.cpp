#include "loopback_http.hpp"

#include <httplib.h>

#include <stdexcept>
#include <thread>

namespace orva::test {

struct LoopbackHttpServer::Impl {
    httplib::Server server;
    std::thread thread;
    mutable std::mutex mutex;
    std::condition_variable stopping_cv;
    bool stopping = false;
    std::vector<Request> seen;
    std::map<std::size_t, Clock::time_point> hang_ups;
    mutable std::condition_variable hang_up_cv;
    std::map<std::string, Handler> routes;
    Handler override;

    // Waits up to `duration`; false when the server is stopping.
    bool pause(std::chrono::milliseconds duration) {
        std::unique_lock lock(mutex);
        return !stopping_cv.wait_for(lock, duration, [&] { return stopping; });
    }

    // The client of request `number` closed its connection.
    void hung_up(std::size_t number) {
        {
            std::lock_guard lock(mutex);
            hang_ups.try_emplace(number, Clock::now());
        }
        hang_up_cv.notify_all();
    }

    // Waits `duration` before a paced write, sending `filler` every 10 ms meanwhile; false when
    // the client hung up or the server is stopping.
    bool paced_wait(std::chrono::milliseconds duration, const std::string &filler, std::size_t number,
                    httplib::DataSink &sink) {
        constexpr std::chrono::milliseconds slice{10};
        const auto end = Clock::now() + duration;
        for (auto now = Clock::now(); now < end; now = Clock::now()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now);
            if (!pause(std::min(slice, std::max(left, std::chrono::milliseconds(1)))))
                return false;
            if (!filler.empty() && Clock::now() < end && !sink.write(filler.data(), filler.size())) {
                hung_up(number);
                return false;
            }
        }
        return true;
    }

    void paced(const Reply &reply, std::size_t number, httplib::Response &res) {
        struct Progress {
            Reply reply;
            std::size_t next = 0;
        };
        auto progress = std::make_shared<Progress>(Progress{reply});
        res.set_chunked_content_provider(reply.content_type, [this, progress, number](size_t, httplib::DataSink &sink) {
            const auto &r = progress->reply;
            if (progress->next < r.writes.size()) {
                const auto &write = r.writes[progress->next++];
                if (!paced_wait(write.after, r.filler, number, sink))
                    return false;
                // (An empty chunk would end the body.)
                if (!write.bytes.empty() && !sink.write(write.bytes.data(), write.bytes.size())) {
                    hung_up(number);
                    return false;
                }
                return true;
            }
            if (r.hold) {
                // Until the client hangs up or the server stops.
                while (paced_wait(std::chrono::milliseconds(1000), r.filler, number, sink)) {
                }
                return false;
            }
            sink.done();
            return true;
        });
    }

    std::pair<Request, std::size_t> record(const httplib::Request &req) {
        Request r;
        r.method = req.method;
        r.path = req.path;
        if (const auto mark = req.target.find('?'); mark != std::string::npos)
            r.query = req.target.substr(mark + 1);
        for (std::size_t at = 0; !r.query.empty() && at <= r.query.size();) {
            auto end = r.query.find('&', at);
            if (end == std::string::npos)
                end = r.query.size();
            const auto pair = r.query.substr(at, end - at);
            r.query_keys.push_back(httplib::detail::decode_url(pair.substr(0, pair.find('=')), true));
            at = end + 1;
        }
        for (const auto &[k, v] : req.params)
            r.params.emplace(k, v);
        for (const auto &[k, v] : req.headers) {
            std::string name = k;
            for (auto &c : name)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            r.headers[name] = v;
        }
        r.body = req.body;
        std::lock_guard lock(mutex);
        seen.push_back(r);
        return {r, seen.size() - 1};
    }

    void dispatch(const httplib::Request &req, httplib::Response &res) {
        const auto [request, number] = record(req);
        Handler handler;
        {
            std::lock_guard lock(mutex);
            if (override)
                handler = override;
            else if (auto it = routes.find(req.path); it != routes.end())
                handler = it->second;
        }
        if (!handler) {
            res.status = 404;
            res.set_content("not found", "text/plain");
            return;
        }
        const auto reply = handler(request);
        if (reply.stall.count() > 0 && !pause(reply.stall))
            return;
        res.status = reply.status;
        for (const auto &[k, v] : reply.headers)
            res.set_header(k, v);
        if (!reply.writes.empty() || reply.hold) {
            // Never compressed: a compressor would hold the pieces back. httplib decides on the
            // request's Accept-Encoding after the handler returns; the request is its own.
            const_cast<httplib::Request &>(req).headers.erase("Accept-Encoding");
            paced(reply, number, res);
            return;
        }
        if (reply.reset) {
            // Promise more than is ever sent; refusing to provide it closes the connection.
            res.set_content_provider(reply.body.size() + 1024, reply.content_type,
                                     [body = reply.body](size_t offset, size_t, httplib::DataSink &sink) {
                                         if (offset == 0 && !body.empty())
                                             return sink.write(body.data(), body.size());
                                         return false;
                                     });
            return;
        }
        if (reply.drip_count <= 0) {
            res.set_content(reply.body, reply.content_type);
            return;
        }
        auto sent = std::make_shared<int>(0);
        res.set_chunked_content_provider(reply.content_type, [this, reply, sent](size_t, httplib::DataSink &sink) {
            if (*sent >= reply.drip_count || !pause(reply.drip_interval)) {
                sink.done();
                return true;
            }
            ++*sent;
            return sink.write(reply.body.data(), reply.body.size());
        });
    }
};

LoopbackHttpServer::LoopbackHttpServer() : impl_(std::make_unique<Impl>()) {
    auto handler = [this](const httplib::Request &req, httplib::Response &res) { impl_->dispatch(req, res); };
    impl_->server.Get(".*", handler);
    impl_->server.Post(".*", handler);
    impl_->server.Put(".*", handler);
    impl_->server.Delete(".*", handler);
    // Small paced writes go out as they are made.
    impl_->server.set_tcp_nodelay(true);
    port_ = impl_->server.bind_to_any_port("127.0.0.1");
    if (port_ <= 0)
        throw std::runtime_error("loopback server: cannot bind 127.0.0.1");
    impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
    // stop() is a no-op until the accept loop runs, so do not hand out a server before it does.
    while (!impl_->server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackHttpServer::~LoopbackHttpServer() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->stopping_cv.notify_all();
    impl_->server.stop();
    if (impl_->thread.joinable())
        impl_->thread.join();
}

std::string LoopbackHttpServer::base_url() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

void LoopbackHttpServer::on(const std::string &path, Handler handler) {
    std::lock_guard lock(impl_->mutex);
    impl_->routes[path] = std::move(handler);
}

void LoopbackHttpServer::serve(const std::string &path, std::string body, int status, std::string content_type) {
    on(path, [=](const Request &) { return Reply{status, body, content_type, {}}; });
}

void LoopbackHttpServer::redirect(const std::string &path, std::string location, int status) {
    on(path, [=](const Request &) { return Reply{status, "", "text/plain", {{"Location", location}}}; });
}

void LoopbackHttpServer::drip(const std::string &path, std::string chunk, std::chrono::milliseconds interval,
                              int count) {
    on(path, [=](const Request &) {
        Reply reply{200, chunk, "text/html; charset=utf-8", {}};
        reply.drip_count = count;
        reply.drip_interval = interval;
        return reply;
    });
}

void LoopbackHttpServer::stall(const std::string &path, std::chrono::milliseconds duration) {
    on(path, [this, duration](const Request &) {
        impl_->pause(duration);
        return Reply{200, "late", "text/plain", {}};
    });
}

void LoopbackHttpServer::override_all(Handler handler) {
    std::lock_guard lock(impl_->mutex);
    impl_->override = std::move(handler);
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->seen;
}

std::optional<LoopbackHttpServer::Clock::time_point> LoopbackHttpServer::hung_up(std::size_t request) const {
    std::lock_guard lock(impl_->mutex);
    const auto it = impl_->hang_ups.find(request);
    return it == impl_->hang_ups.end() ? std::nullopt : std::optional(it->second);
}

std::optional<LoopbackHttpServer::Clock::time_point>
LoopbackHttpServer::wait_for_hang_up(std::size_t request, std::chrono::milliseconds limit) const {
    std::unique_lock lock(impl_->mutex);
    impl_->hang_up_cv.wait_for(lock, limit, [&] { return impl_->hang_ups.contains(request); });
    const auto it = impl_->hang_ups.find(request);
    return it == impl_->hang_ups.end() ? std::nullopt : std::optional(it->second);
}

} // namespace orva::test
