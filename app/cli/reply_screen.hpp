#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace orva::cli {

// What still has to be written once the final reply is known, when `shown` is what was already
// written of it: the rest when the final goes on from there (a cloud answer's final is its pieces,
// trimmed, and its sources), else the final whole on a line of its own. Ends with a line end.
std::string rest_of_reply(std::string_view shown, std::string_view final_text);

// One line's answer on standard output. Streamed (at a terminal), a waiting sign stands on the
// line until the first piece, each piece is written as it comes, and the final reply adds what
// the pieces lacked; otherwise only the final reply is written, as a pipe has always had it.
class ReplyScreen {
  public:
    enum class Mode { final_only, streamed };
    // Shown until the first piece; what erases it also covers a "^C" the terminal echoes after it.
    static constexpr std::string_view WAITING = "\u2026";
    static constexpr std::string_view ERASE_WAITING = "\r   \r";

    ReplyScreen(std::ostream &out, Mode mode);

    void begin();
    void piece(std::string_view text);
    void finish(std::string_view final_text);

  private:
    void clear_waiting();

    std::ostream &out_;
    Mode mode_;
    bool waiting_ = false;
    std::string shown_;
};

} // namespace orva::cli
