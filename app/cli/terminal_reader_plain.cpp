// The terminal reader where libedit is missing (the Windows build): a prompt and a plain line,
// the console's own editing, no history file.
#include <iostream>

#include "app/cli/line_reader.hpp"
#include "orva/platform/console.hpp"
#include "orva/text/utf8.hpp"

namespace orva::cli {
namespace {

class PlainTerminalReader : public LineReader {
  public:
    explicit PlainTerminalReader(std::string prompt) : prompt_(std::move(prompt)) {}

    std::optional<InputLine> read_line() override {
        std::cout << prompt_ << std::flush;
        auto line = platform::read_console_line();
        if (!line)
            return std::nullopt;
        const bool valid = text::is_valid_utf8(*line);
        return InputLine{std::move(*line), valid};
    }

    void remember(const std::string &) override {}

  private:
    std::string prompt_;
};

} // namespace

// The console's own Ctrl-C handling stays; there is no prompt-level interrupt to pass on.
std::unique_ptr<LineReader> terminal_reader(const std::filesystem::path &, std::string prompt, std::function<void()>) {
    return std::make_unique<PlainTerminalReader>(std::move(prompt));
}

} // namespace orva::cli
