#pragma once

#include <string>
#include <string_view>

#include "orva/values/streaming.hpp"

namespace orva::net {

// Hands a model's text on to a piece receiver as it arrives, the way it reads once trimmed.
// The text comes in blocks (a reply's text blocks, one after another), each in pieces; what is
// handed over, put together, is the blocks' texts each trimmed of white space at both ends, the
// empty ones left out and the others joined by "\n". White space that may end a block is held
// back until more text of the same block follows it. With an empty receiver it does nothing.
class TrimmedPieces {
  public:
    explicit TrimmedPieces(const TextPieces &receiver) : receiver_(receiver) {}

    // What follows is a new block.
    void start_block() { at_block_start_ = true; }
    // The next piece of the current block: valid UTF-8.
    void add(std::string_view piece);

  private:
    const TextPieces &receiver_;
    bool at_block_start_ = true;
    bool handed_any_ = false;
    std::string held_; // white space that ends what the block has so far
};

} // namespace orva::net
