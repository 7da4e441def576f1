#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/cli_runner.hpp"

namespace orva::test {

// Keys as a terminal sends them.
namespace keys {
inline constexpr std::string_view ENTER = "\r";
inline constexpr std::string_view LEFT = "\x1b[D";
inline constexpr std::string_view RIGHT = "\x1b[C";
inline constexpr std::string_view UP = "\x1b[A";
inline constexpr std::string_view BACKSPACE = "\x7f";
inline constexpr std::string_view CTRL_A = "\x01";
inline constexpr std::string_view CTRL_C = "\x03";
inline constexpr std::string_view CTRL_D = "\x04";
inline constexpr std::string_view CTRL_R = "\x12";
} // namespace keys

// The real orva-cli (interactive: no --json) on a pseudo-terminal of 80 × 24, as a user at a
// terminal drives it. Every wait has a deadline; a session still running at the end is killed.
class PtySession {
  public:
    static constexpr std::chrono::seconds DEADLINE{20};

    // `run` gives the roots and the environment (TERM is xterm); `working_dir` empty keeps ours.
    explicit PtySession(const CliRun &run, const std::filesystem::path &working_dir = {});
    ~PtySession();
    PtySession(const PtySession &) = delete;
    PtySession &operator=(const PtySession &) = delete;

    void send(std::string_view bytes);
    // Waits until `text` shows in the output after what earlier waits consumed, and consumes up
    // to its end. False when the deadline passes or the program ends first.
    bool wait_for(std::string_view text, std::chrono::milliseconds deadline = DEADLINE);
    // Waits for the prompt and for the terminal to be in the line editor's hands: libedit
    // writes the prompt before it turns off the terminal's own line mode, and a key sent in
    // between would be taken by the terminal (Ctrl-D as the end of input, arrows as text).
    bool wait_for_prompt(std::chrono::milliseconds deadline = DEADLINE);
    // Waits for the prompt, then types `line` and Enter.
    bool type_line(std::string_view line);
    // The exit status once the program has ended, or nothing when it is still running at the
    // deadline.
    std::optional<int> wait_exit(std::chrono::milliseconds deadline = DEADLINE);

    pid_t pid() const { return child_; }

    // Everything the program wrote to the terminal so far.
    const std::string &output() const { return output_; }
    // What it wrote after the last text a wait consumed.
    std::string unread() const { return output_.substr(consumed_); }

  private:
    // Reads what arrives within `deadline`: the bytes read, 0 for none, -1 once the terminal is
    // closed.
    int pump(std::chrono::steady_clock::time_point deadline);

    int master_ = -1;
    pid_t child_ = -1;
    std::optional<int> status_;
    std::string output_;
    std::size_t consumed_ = 0;
    bool closed_ = false;
};

// The user lines stored in the conversation of the data root, oldest first.
std::vector<std::string> stored_user_lines(const std::filesystem::path &data_root);

} // namespace orva::test
