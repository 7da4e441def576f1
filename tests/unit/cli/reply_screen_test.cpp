// How orva-cli writes an answer that arrives in pieces: what the final reply still adds once the
// pieces are on the screen, and what a pipe sees instead.
#include <gtest/gtest.h>

#include <sstream>

#include "app/cli/reply_screen.hpp"

namespace {

using orva::cli::ReplyScreen;
using orva::cli::rest_of_reply;

// The pieces cannot be taken back once written, so the function either continues them or starts
// again. If the final text begins with what was shown, blanks at the ends aside, only the
// remainder is returned; otherwise the whole final text follows, on a new line.
TEST(RestOfReply, AddsWhatTheFinalHasBeyondThePiecesShown) {
    struct Case {
        const char *name;
        std::string shown;
        std::string final_text;
        std::string rest;
    };
    // Blanks already on the screen count as written. After "Satu dua " the remainder loses its
    // leading space, and after "Jawapan.\n" only one of the two line ends before the sources is
    // still due. A rewritten answer gets a leading line end only if the cursor is not already at
    // the start of a line.
    const Case cases[] = {
        {"nothing shown: the whole final", "", "Jawapan penuh.", "Jawapan penuh.\n"},
        {"a plain continuation", "Ibu negara ialah", "Ibu negara ialah Kuala Lumpur.", " Kuala Lumpur.\n"},
        {"the final is the pieces", "Siap.", "Siap.", "\n"},
        {"a line end already shown is not doubled", "Siap.\n", "Siap.", ""},
        // A cloud answer: the pieces trimmed, then its sources.
        {"trimmed pieces and sources", "  Jawapan.\n", "Jawapan.\n\nSumber:\n- https://a.example",
         "\nSumber:\n- https://a.example\n"},
        {"a stopped line", "Satu dua", "Satu dua (dihentikan)", " (dihentikan)\n"},
        {"a stopped line after a blank", "Satu dua ", "Satu dua (dihentikan)", "(dihentikan)\n"},
        {"only blanks shown", " \n", "Ya.", "Ya.\n"},
        {"rewritten: whole, on a fresh line", "Hello wor", "Helo dunia.", "\nHelo dunia.\n"},
        {"rewritten after a line end", "Hello\n", "Helo dunia.", "Helo dunia.\n"},
        {"pieces past the final", "Satu dua tiga", "Satu dua", "\nSatu dua\n"},
        {"multibyte text", "Kafé ", "Kafé itu ditutup.", "itu ditutup.\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rest_of_reply(c.shown, c.final_text), c.rest);
    }
}

TEST(ReplyScreen, AtATerminalPiecesReplaceTheWaitingSignAndTheFinalCompletesThem) {
    // Turned into std::string so that the expected output below can be joined with +.
    const std::string erase(ReplyScreen::ERASE_WAITING);
    const std::string waiting(ReplyScreen::WAITING);
    struct Case {
        const char *name;
        ReplyScreen::Mode mode;
        std::vector<std::string> pieces;
        std::string final_text;
        std::string written;
    };
    // The erase sequence is expected once however many pieces arrive, and also when none do, in
    // which case finishing has to remove the waiting sign. In final_only mode neither the sign nor
    // the pieces may reach the stream.
    const Case cases[] = {
        {"streamed", ReplyScreen::Mode::streamed, {"Sa", "", "tu"}, "Satu.", waiting + erase + "Satu.\n"},
        {"streamed, no pieces", ReplyScreen::Mode::streamed, {}, "Terjemahan.", waiting + erase + "Terjemahan.\n"},
        {"pipe", ReplyScreen::Mode::final_only, {"Sa", "tu"}, "Satu.", "Satu.\n"},
        // Blank lines and all, exactly as before pieces existed.
        {"pipe, empty reply", ReplyScreen::Mode::final_only, {}, "", "\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream out;
        // A new screen for each row, because it carries what was shown from begin through the
        // pieces to finish.
        ReplyScreen screen(out, c.mode);
        screen.begin();
        for (const auto &piece : c.pieces)
            screen.piece(piece);
        screen.finish(c.final_text);
        EXPECT_EQ(out.str(), c.written);
    }
}

} // namespace
