#pragma once

#include <string>
#include <string_view>

#include "orva/net/line_splitter.hpp"
#include "orva/net/trimmed_pieces.hpp"

namespace orva::ollama {

// Reads the streamed reply of /api/chat as it arrives: one JSON object a line, each with a piece
// of "message"."content", the last with "done": true. The pieces go to `pieces` as they arrive.
// A reply that is one JSON object (a server that answers whole) reads the same way.
//
// feed and finish raise net::MalformedStream for a line that is not JSON and for a reply with no
// line at all, and net::StreamedFailure for an {"error": ...} line.
class ChatStream {
  public:
    explicit ChatStream(net::TrimmedPieces &pieces) : pieces_(pieces) {}

    void feed(std::string_view bytes);
    // The body ended: the reply's whole content, trimmed.
    std::string finish();

  private:
    void line(std::string_view line);

    net::TrimmedPieces &pieces_;
    net::LineSplitter lines_;
    std::string content_;
    bool any_ = false;  // a JSON line came
    bool done_ = false; // the line that says "done" came; what follows is not read
};

} // namespace orva::ollama
