// The terminal reader where libedit is missing (the Windows build): a prompt and a plain line,
// the console's own editing, no history file.
#include <iostream>

#include "app/cli/line_reader.hpp"

namespace orva::cli {
namespace {

class PlainTerminalReader : public LineReader {
  public:
    explicit PlainTerminalReader(std::string prompt) : prompt_(std::move(prompt)), lines_(stream_reader(std::cin)) {}

    std::optional<InputLine> read_line() override {
        std::cout << prompt_ << std::flush;
        return lines_->read_line();
    }

    void remember(const std::string &) override {}

  private:
    std::string prompt_;
    std::unique_ptr<LineReader> lines_;
};

} // namespace

std::unique_ptr<LineReader> terminal_reader(const std::filesystem::path &, std::string prompt) {
    return std::make_unique<PlainTerminalReader>(std::move(prompt));
}

} // namespace orva::cli
