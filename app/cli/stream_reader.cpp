/*
 * Reads lines from a stream and flags those that are not UTF-8, leaving the refusal to the caller.
 */
#include "app/cli/line_reader.hpp"

#include "orva/text/utf8.hpp"

namespace orva::cli {
namespace {

class StreamReader : public LineReader {
  public:
    explicit StreamReader(std::istream &in) : in_(in) {}

    std::optional<InputLine> read_line() override {
        std::string line;
        // A last line without a line end is still returned.
        if (!std::getline(in_, line))
            return std::nullopt;
        const bool valid = text::is_valid_utf8(line);
        return InputLine{std::move(line), valid};
    }

    void remember(const std::string &) override {}

  private:
    // Not owned: the stream must outlive the reader.
    std::istream &in_;
};

} // namespace

std::unique_ptr<LineReader> stream_reader(std::istream &in) {
    return std::make_unique<StreamReader>(in);
}

} // namespace orva::cli
