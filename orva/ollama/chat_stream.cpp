/*
 * Reads a chat reply line by line: each JSON line's content is added to content_ for the final
 * result and passed to pieces_ for live display. Exceptions raised in line() leave through feed or
 * finish.
 */
#include "orva/ollama/chat_stream.hpp"

#include <nlohmann/json.hpp>

#include "orva/net/json_access.hpp"
#include "orva/net/stream_faults.hpp"
#include "orva/text/utf8.hpp"

namespace orva::ollama {

void ChatStream::feed(std::string_view bytes) {
    lines_.feed(bytes, [this](std::string_view l) { line(l); });
}

std::string ChatStream::finish() {
    lines_.finish([this](std::string_view l) { line(l); });
    if (!any_)
        throw net::MalformedStream();
    return std::string(text::trim(content_));
}

void ChatStream::line(std::string_view text) {
    // Checked before parsing, so text after the final object cannot raise MalformedStream.
    if (done_)
        return;
    // Read as the whole body is: invalid bytes replaced, then parsed.
    const auto decoded = text::decode_lossy(text);
    if (text::trim(decoded).empty())
        return;
    // With exceptions turned off, a parse failure gives a discarded value, which is tested next.
    const auto reply = nlohmann::json::parse(decoded, nullptr, false);
    if (reply.is_discarded())
        throw net::MalformedStream();
    any_ = true;
    if (const auto &error = net::member(reply, "error"); !error.is_null())
        throw net::StreamedFailure(net::as_text(error));
    const auto &content = net::member(net::member(reply, "message"), "content");
    if (content.is_string()) {
        const auto &piece = content.get_ref<const std::string &>();
        // Kept untrimmed until finish, so white space between pieces survives.
        content_ += piece;
        pieces_.add(piece);
    }
    const auto &done = net::member(reply, "done");
    done_ = done.is_boolean() && done.get<bool>();
}

} // namespace orva::ollama
