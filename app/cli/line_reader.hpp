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

// Where orva-cli's lines come from.
class LineReader {
  public:
    virtual ~LineReader() = default;
    // The next line; nothing at the end of the input.
    virtual std::optional<InputLine> read_line() = 0;
    // A line that was sent, so that it can be recalled later (also in a later run).
    virtual void remember(const std::string &line) = 0;
};

// Standard input read as it comes: no prompt, no editing, no history (pipes and --json).
std::unique_ptr<LineReader> stream_reader(std::istream &in);

// The interactive reader on a terminal: `prompt` before each line, line editing, Ctrl-C clearing
// the line (and calling `on_interrupt`, which stops the voice), history kept in `history_file`.
// Built with libedit where there is one.
std::unique_ptr<LineReader> terminal_reader(const std::filesystem::path &history_file, std::string prompt,
                                            std::function<void()> on_interrupt = {});

} // namespace orva::cli
