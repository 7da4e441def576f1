/*
 * Turns the text of an answer into a timed list of writes for the loopback server. pieces_of cuts
 * the text only between characters, while paced_reply gives each frame its wait and then cuts its
 * bytes by count alone, so a character can be split between writes. Both read the same Pace and
 * keep no state between calls.
 */
#include "tests/support/paced_reply.hpp"

#include <algorithm>

namespace orva::test {
namespace {

// The bytes of the UTF-8 character that starts with `lead` (1 for a stray byte).
std::size_t character_bytes(unsigned char lead) {
    if (lead >= 0xF0 && lead < 0xF8)
        return 4;
    // 0xF0 to 0xF7 returned above, so what is left from 0xF0 up is 0xF8 or more, which starts no
    // character.
    if (lead >= 0xE0)
        return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

} // namespace

std::vector<std::string> pieces_of(const std::string &text, const Pace &pace) {
    if (pace.characters == 0 || text.empty())
        return {text};
    std::vector<std::string> pieces;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto start = at;
        // With 2 characters a piece, "aéb" gives "aé" (3 bytes) and "b". The min keeps a character
        // cut short at the end of the text from running past it.
        for (std::size_t n = 0; n < pace.characters && at < text.size(); ++n)
            at = std::min(text.size(), at + character_bytes(static_cast<unsigned char>(text[at])));
        pieces.push_back(text.substr(start, at - start));
    }
    return pieces;
}

LoopbackHttpServer::Reply paced_reply(const std::vector<Frame> &frames, const Pace &pace, std::string content_type,
                                      std::string filler) {
    LoopbackHttpServer::Reply reply{200, "", std::move(content_type), {}};
    reply.filler = std::move(filler);
    if (pace.never) {
        reply.hold = true;
        return reply;
    }
    constexpr std::chrono::milliseconds between_writes{1};
    bool first_text = true;
    for (const auto &frame : frames) {
        auto wait = std::chrono::milliseconds(0);
        if (frame.text) {
            wait = first_text ? pace.first : pace.every;
            first_text = false;
        }
        // An empty frame makes this 0, but then the loop below never runs and the frame adds no
        // write.
        const std::size_t size = pace.write_bytes == 0 ? frame.bytes.size() : pace.write_bytes;
        for (std::size_t at = 0; at < frame.bytes.size(); at += size) {
            reply.writes.push_back({at == 0 ? wait : between_writes, frame.bytes.substr(at, size)});
        }
    }
    // A body with no frames still goes out paced (and empty).
    if (reply.writes.empty())
        reply.writes.push_back({std::chrono::milliseconds(0), ""});
    return reply;
}

} // namespace orva::test
