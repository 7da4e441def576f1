/*
 * Rebuilds lines from pieces: a line lying wholly within one piece is passed on as a view of the
 * input, while one begun earlier is joined in pending_, which finish empties at the end.
 */
#include "orva/net/line_splitter.hpp"

namespace orva::net {
namespace {

std::string_view without_cr(std::string_view line) {
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    return line;
}

} // namespace

void LineSplitter::feed(std::string_view bytes, const Handler &on_line) {
    for (auto end = bytes.find('\n'); end != std::string_view::npos; end = bytes.find('\n')) {
        if (pending_.empty()) {
            on_line(without_cr(bytes.substr(0, end)));
        } else {
            pending_.append(bytes.substr(0, end));
            // Moved out and cleared before the handler runs, so a handler that throws does not
            // leave the line behind to be joined to later bytes.
            const std::string line = std::move(pending_);
            pending_.clear();
            on_line(without_cr(line));
        }
        bytes.remove_prefix(end + 1);
    }
    pending_.append(bytes);
}

void LineSplitter::finish(const Handler &on_line) {
    if (pending_.empty())
        return;
    const std::string line = std::move(pending_);
    pending_.clear();
    on_line(without_cr(line));
}

} // namespace orva::net
