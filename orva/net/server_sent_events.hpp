#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "orva/net/line_splitter.hpp"

namespace orva::net {

struct ServerSentEvent {
    std::string type = "message"; // the "event:" field
    std::string data;             // the "data:" lines, joined by "\n"; raw bytes
};

// Reads a text/event-stream body as it arrives, cut anywhere: "data:" lines make an event's data,
// "event:" its type, and a blank line ends it; comments (lines starting with ":") and other
// fields are skipped, and an event without data is none. Lines end in "\n" or "\r\n".
class ServerSentEvents {
  public:
    using Handler = std::function<void(const ServerSentEvent &event)>;

    explicit ServerSentEvents(Handler on_event) : on_event_(std::move(on_event)) {}

    // Hands over every event that `bytes` completes.
    void feed(std::string_view bytes);
    // The body ended: an event it left without its closing blank line is handed over too.
    void finish();

  private:
    void line(std::string_view line);
    void dispatch();

    Handler on_event_;
    LineSplitter lines_;
    ServerSentEvent event_;
    bool has_data_ = false;
    bool first_line_ = true;
};

} // namespace orva::net
