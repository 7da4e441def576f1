#include "orva/speech/spoken_reply.hpp"

#include <algorithm>
#include <cctype>
#include <limits>

#include "orva/speech/clean_for_speech.hpp"
#include "orva/text/utf8.hpp"

namespace orva {
namespace {

constexpr std::size_t UNLIMITED = std::numeric_limits<std::size_t>::max();

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The index of the next ".", "?" or "!" from `from` on that a space follows.
std::size_t next_boundary(std::string_view text, std::size_t from) {
    for (auto at = from; at + 1 < text.size(); ++at)
        if ((text[at] == '.' || text[at] == '?' || text[at] == '!') && text[at + 1] == ' ')
            return at;
    return std::string_view::npos;
}

// A line that may still turn out to be the source footer's "Sumber:" line: whitespace, then the
// word Sumber in any letter case or a start of it, then nothing but whitespace.
bool may_become_footer(std::string_view line) {
    constexpr std::string_view WORD = "sumber";
    std::size_t at = 0;
    while (at < line.size() && is_space(line[at]))
        ++at;
    std::size_t matched = 0;
    while (at < line.size() && matched < WORD.size() &&
           std::tolower(static_cast<unsigned char>(line[at])) == WORD[matched]) {
        ++at;
        ++matched;
    }
    if (at == line.size())
        return true;
    if (matched < WORD.size())
        return false;
    while (at < line.size() && is_space(line[at]))
        ++at;
    return at == line.size();
}

// The part of the pieces whose preparation later pieces cannot change. The word being written
// may still grow into a web address, a list marker or the end of a code span; a line just begun
// may still become the source footer, which cuts everything from the line feed before it.
std::string_view settled(std::string_view text) {
    auto end = text.size();
    while (end > 0 && !is_space(text[end - 1]))
        --end;
    text = text.substr(0, end);
    for (auto line = text.rfind('\n'); line != std::string_view::npos && may_become_footer(text.substr(line + 1));
         line = text.rfind('\n'))
        text = text.substr(0, line);
    return text;
}

// Where the prepared pieces stop being final: at a backtick, which a later one would pair into
// a code span and drop, or at a "[" that no ")" follows yet, which may still open a link whose
// brackets and target are not spoken.
std::size_t open_construct(std::string_view prepared) {
    auto end = prepared.find('`');
    for (auto at = prepared.find('['); at < end; at = prepared.find('[', at + 1))
        if (prepared.find(')', at) == std::string_view::npos)
            return at;
    return end;
}

std::string join(const std::vector<std::string> &sentences, std::size_t from) {
    std::string joined;
    for (auto at = from; at < sentences.size(); ++at) {
        if (!joined.empty())
            joined += ' ';
        joined += sentences[at];
    }
    return joined;
}

} // namespace

std::string spoken_text(std::string_view reply, std::size_t max_chars) {
    if (max_chars == 0)
        return "";
    auto prepared = clean_for_speech(reply, UNLIMITED);
    const bool cut = text::length(prepared) > max_chars;
    prepared = cap_for_speech(std::move(prepared), max_chars);
    if (cut)
        prepared += std::string(" ") + CUT_NOTE;
    return prepared;
}

std::vector<std::string> speech_sentences(std::string_view prepared) {
    std::vector<std::string> sentences;
    if (prepared.empty())
        return sentences;
    std::size_t from = 0;
    for (auto at = next_boundary(prepared, 0); at != std::string_view::npos; at = next_boundary(prepared, from)) {
        sentences.emplace_back(prepared.substr(from, at + 1 - from));
        from = at + 2;
    }
    sentences.emplace_back(prepared.substr(from));
    return sentences;
}

std::vector<std::string> ReplyText::add(std::string_view piece) {
    pieces_ += piece;
    std::vector<std::string> fresh;
    // A sentence is certain only once the word after it is complete, so a piece without a
    // space cannot make one.
    if (max_chars_ == 0 || diverged_ || full_ || std::none_of(piece.begin(), piece.end(), is_space))
        return fresh;
    const auto prepared = clean_for_speech(settled(pieces_), UNLIMITED);
    if (!given_text_.empty() && !(prepared.starts_with(given_text_) && prepared.size() > given_text_.size() &&
                                  prepared[given_text_.size()] == ' ')) {
        diverged_ = true;
        return fresh;
    }
    const auto limit = open_construct(prepared);
    auto from = given_text_.empty() ? 0 : given_text_.size() + 1;
    auto chars = text::length(std::string_view(prepared).substr(0, from));
    for (auto at = next_boundary(prepared, from); at != std::string_view::npos && at < limit;
         at = next_boundary(prepared, from)) {
        // The cap keeps a sentence whole only when the space after it still fits.
        chars += text::length(std::string_view(prepared).substr(from, at + 2 - from));
        if (chars > max_chars_) {
            // Every later sentence lies beyond the cap too.
            full_ = true;
            break;
        }
        auto sentence = prepared.substr(from, at + 1 - from);
        if (!given_text_.empty())
            given_text_ += ' ';
        given_text_ += sentence;
        given_.push_back(sentence);
        fresh.push_back(std::move(sentence));
        from = at + 2;
    }
    return fresh;
}

ReplyText::Ending ReplyText::finish(std::string_view shown) const {
    Ending ending;
    if (max_chars_ == 0)
        return ending;
    auto prepared = clean_for_speech(shown, UNLIMITED);
    const bool cut = text::length(prepared) > max_chars_;
    const auto sentences = speech_sentences(cap_for_speech(std::move(prepared), max_chars_));
    const auto same = [&](std::size_t at) {
        // The final text's last sentence has lost its closing period to the trim at the end; said
        // with it, it is still the same sentence.
        return given_[at] == sentences[at] || (at + 1 == sentences.size() && given_[at] == sentences[at] + ".");
    };
    while (ending.kept < given_.size() && ending.kept < sentences.size() && same(ending.kept))
        ++ending.kept;
    ending.rest = join(sentences, ending.kept);
    if (cut)
        ending.rest += std::string(ending.rest.empty() ? "" : " ") + CUT_NOTE;
    return ending;
}

} // namespace orva
