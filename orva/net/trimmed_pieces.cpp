/*
 * Trims text without waiting for its end: add() sends each piece up to its last visible character
 * and keeps the white space after it in held_.
 */
#include "orva/net/trimmed_pieces.hpp"

#include "orva/text/utf8.hpp"

namespace orva::net {

void TrimmedPieces::add(std::string_view piece) {
    if (!receiver_)
        return;
    const auto core = text::trim(piece);
    if (core.empty()) {
        // Only white space: nothing at a block's start, held back within it.
        if (!at_block_start_)
            held_.append(piece);
        return;
    }
    std::string out;
    if (at_block_start_) {
        if (handed_any_)
            out = "\n";
        // What is held here ended the previous block, so it is dropped.
        held_.clear();
        piece.remove_prefix(static_cast<std::size_t>(core.data() - piece.data()));
        at_block_start_ = false;
    }
    // Counted from the shortened piece: "a b " gives 3, so "a b" goes out and " " is held.
    const auto end = static_cast<std::size_t>(core.data() + core.size() - piece.data());
    out += held_;
    out.append(piece.substr(0, end));
    held_.assign(piece.substr(end));
    handed_any_ = true;
    receiver_(out);
}

} // namespace orva::net
