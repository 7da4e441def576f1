#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "tests/support/loopback_http.hpp"

namespace orva::test {

// How a fake service sends a streamed answer: the first piece of text `first` after the request
// (the framing before it goes out at once), then `characters` characters a piece, one piece every
// `every`. Every piece's bytes go out in writes of at most `write_bytes` bytes, 1 ms apart,
// which cuts multi-byte characters (0: one write a piece). `never`: the status line and headers
// go out, then nothing until the client hangs up.
struct Pace {
    std::chrono::milliseconds first{0};
    std::size_t characters = 0; // 0: the whole text in one piece
    std::chrono::milliseconds every{0};
    std::size_t write_bytes = 0;
    bool never = false;
};

// `text` cut into pieces of `pace.characters` characters (code points, never cut), or whole.
std::vector<std::string> pieces_of(const std::string &text, const Pace &pace);

// One unit of a streamed body: an event, a line. A frame that carries a piece of the answer's
// text waits its turn at the pace; the others follow the frame before at once.
struct Frame {
    std::string bytes;
    bool text = false;
};

// The paced reply made of `frames`, with `filler` sent while it waits (see Reply::filler).
LoopbackHttpServer::Reply paced_reply(const std::vector<Frame> &frames, const Pace &pace, std::string content_type,
                                      std::string filler);

} // namespace orva::test
