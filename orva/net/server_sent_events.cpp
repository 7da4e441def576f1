/*
 * Parses an event stream: feed sends bytes through the line splitter, line() gathers fields into
 * event_, and dispatch() hands the event over at a blank line or at finish.
 */
#include "orva/net/server_sent_events.hpp"

namespace orva::net {

void ServerSentEvents::feed(std::string_view bytes) {
    lines_.feed(bytes, [this](std::string_view l) { line(l); });
}

void ServerSentEvents::finish() {
    lines_.finish([this](std::string_view l) { line(l); });
    dispatch();
}

void ServerSentEvents::line(std::string_view text) {
    if (first_line_ && text.starts_with("\xEF\xBB\xBF")) // a byte order mark
        text.remove_prefix(3);
    first_line_ = false;
    if (text.empty()) {
        dispatch();
        return;
    }
    if (text.starts_with(':'))
        return;
    const auto colon = text.find(':');
    // Without a colon, substr(0, npos) makes the whole line the field name and the value stays
    // empty.
    const auto field = text.substr(0, colon);
    auto value = colon == std::string_view::npos ? std::string_view() : text.substr(colon + 1);
    if (value.starts_with(' '))
        value.remove_prefix(1);
    if (field == "data") {
        // Tests the flag rather than the text, so an empty first "data:" line still counts:
        // "data:" then "data: x" gives "\nx".
        if (has_data_)
            event_.data += '\n';
        event_.data.append(value);
        has_data_ = true;
    } else if (field == "event") {
        event_.type = std::string(value);
    }
}

void ServerSentEvents::dispatch() {
    // State is reset before the handler runs, and also when there was no data, so a type never
    // leaks into the next event.
    ServerSentEvent event = std::move(event_);
    const bool any = has_data_;
    event_ = ServerSentEvent{};
    has_data_ = false;
    if (any)
        on_event_(event);
}

} // namespace orva::net
