#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orva {

// Spoken after a reply that the length cap cut short.
inline constexpr const char *CUT_NOTE = "Selebihnya di skrin.";

// What the voice says for a whole reply: clean_for_speech at `max_chars`, followed by the cut
// note when the cap shortened it. A cap of zero says nothing.
std::string spoken_text(std::string_view reply, std::size_t max_chars);

// The prepared text's sentences: it is cut after every ".", "?" or "!" that a space follows, and
// that one space is dropped, so joining them with spaces gives the text back.
std::vector<std::string> speech_sentences(std::string_view prepared);

// A reply being written, seen by the voice. `add` takes the pieces as they arrive and gives the
// sentences of spoken_text(final) that no later piece can change any more; `finish` takes the
// final text and tells what to say after those, so that everything said in the end is
// spoken_text(final). Pure: no threads, no input or output.
class ReplyText {
  public:
    explicit ReplyText(std::size_t max_chars) : max_chars_(max_chars) {}

    // The sentences that became certain with this piece, in order.
    std::vector<std::string> add(std::string_view piece);

    struct Ending {
        // How many of the sentences given by `add` belong to the final text, from the first.
        std::size_t kept = 0;
        // What is still to be said after those; empty when nothing is.
        std::string rest;
    };
    Ending finish(std::string_view shown) const;

    const std::vector<std::string> &given() const { return given_; }

  private:
    std::size_t max_chars_;
    std::string pieces_;
    std::vector<std::string> given_;
    // The given sentences joined, as they stand at the start of the prepared pieces.
    std::string given_text_;
    // Once the pieces stop agreeing with what was given, nothing more is given until the end.
    bool diverged_ = false;
    // The cap has been reached: nothing more is given, so the pieces need no more preparing.
    bool full_ = false;
};

} // namespace orva
