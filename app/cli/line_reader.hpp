#pragma once

#include <filesystem>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <string>

namespace orva::cli {

// One line as the user gave it, without its line end. `valid_utf8` is false when any byte of it
// was not UTF-8: such a line is refused whole, never repaired and acted on.
struct InputLine {
    std::string text;
    bool valid_utf8 = true;
};

// Ctrl-C away from the prompt is followed for as long as this lives.
class InterruptWatch {
  public:
    virtual ~InterruptWatch() = default;
};

// Where orva-cli's lines come from.
class LineReader {
  public:
    virtual ~LineReader() = default;
    // The next line; nothing at the end of the input.
    virtual std::optional<InputLine> read_line() = 0;
    // A line that was sent, so that it can be recalled later (also in a later run).
    virtual void remember(const std::string &line) = 0;
    // While a line is answered (or the voice is waited for): each Ctrl-C calls `on_interrupt`, on
    // a thread of its own, until the watch returned is dropped. Nothing where a reader cannot
    // take Ctrl-C for itself; there it does what the system does.
    virtual std::unique_ptr<InterruptWatch> watch_interrupts(std::function<void()> /*on_interrupt*/) { return nullptr; }
};

// Standard input read as it comes: no prompt, no editing, no history (pipes and --json).
std::unique_ptr<LineReader> stream_reader(std::istream &in);

// The interactive reader on a terminal: `prompt` before each line, line editing, Ctrl-C clearing
// the line (and calling `on_interrupt`, which stops the voice), history kept in `history_file` and
// searched with Ctrl-R. Built with libedit where there is one.
std::unique_ptr<LineReader> terminal_reader(const std::filesystem::path &history_file, std::string prompt,
                                            std::function<void()> on_interrupt = {});

} // namespace orva::cli
