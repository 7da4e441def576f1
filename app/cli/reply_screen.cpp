#include "app/cli/reply_screen.hpp"

#include "orva/text/utf8.hpp"

namespace orva::cli {

std::string rest_of_reply(std::string_view shown, std::string_view final_text) {
    if (shown.empty())
        return std::string(final_text) + "\n";
    // The final text is the pieces trimmed: the blanks around what was shown do not count.
    const auto kept = text::trim(shown);
    std::string rest;
    if (final_text.starts_with(kept)) {
        auto tail = final_text.substr(kept.size());
        const auto kept_end =
            kept.empty() ? shown.size() : static_cast<std::size_t>(kept.data() - shown.data()) + kept.size();
        const auto blanks_after = shown.substr(kept_end);
        if (tail.starts_with(blanks_after))
            tail.remove_prefix(blanks_after.size());
        rest = tail;
    } else {
        // Not a continuation (an answer that was rewritten after its pieces): the whole final,
        // apart from them.
        if (!shown.ends_with('\n'))
            rest = "\n";
        rest += final_text;
    }
    const char last = rest.empty() ? shown.back() : rest.back();
    if (last != '\n')
        rest += '\n';
    return rest;
}

ReplyScreen::ReplyScreen(std::ostream &out, Mode mode) : out_(out), mode_(mode) {}

void ReplyScreen::begin() {
    if (mode_ != Mode::streamed)
        return;
    out_ << WAITING << std::flush;
    waiting_ = true;
}

void ReplyScreen::piece(std::string_view text) {
    if (mode_ != Mode::streamed || text.empty())
        return;
    clear_waiting();
    out_ << text << std::flush;
    shown_ += text;
}

void ReplyScreen::finish(std::string_view final_text) {
    clear_waiting();
    if (mode_ == Mode::streamed)
        out_ << rest_of_reply(shown_, final_text) << std::flush;
    else
        out_ << final_text << "\n" << std::flush;
    shown_.clear();
}

void ReplyScreen::clear_waiting() {
    if (!waiting_)
        return;
    out_ << ERASE_WAITING;
    waiting_ = false;
}

} // namespace orva::cli
