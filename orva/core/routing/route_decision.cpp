// Tries the routing table's rows in order. Each row's word tests run before its pattern: the
// words of every row are looked up once per command (start words: the first word; whole words:
// one pass over the line), so a command that no row takes costs well under a microsecond.
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "orva/core/routing/route_table.hpp"
#include "orva/text/numbers.hpp"
#include "orva/text/regex.hpp"
#include "orva/text/utf8.hpp"

namespace orva {
namespace {

using text::Regex;
using text::RegexFlags;

std::vector<std::string_view> split(std::string_view list, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0; start <= list.size() && !list.empty();) {
        const auto end = std::min(list.find(separator, start), list.size());
        parts.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

bool is_word_byte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// A fixed text searched for anywhere; skipping ahead by the text's length beats stopping at
// every occurrence of its first letter.
class PlainText {
  public:
    explicit PlainText(std::string_view text) : searcher_(text.begin(), text.end()) {}
    bool in(std::string_view line) const { return std::search(line.begin(), line.end(), searcher_) != line.end(); }

  private:
    std::boyer_moore_horspool_searcher<std::string_view::const_iterator> searcher_;
};

// Words with one bit each, found by their first letter. The table's words are lower-case ASCII
// beginning with a letter (route_table.cpp checks there are at most 64 of each kind).
class WordBits {
  public:
    std::uint64_t bit(std::string_view word) {
        for (const auto &entry : by_letter_[index(word[0])])
            if (entry.word == word)
                return entry.bit;
        const auto bit = 1ull << count_++;
        by_letter_[index(word[0])].push_back({word, bit});
        return bit;
    }
    // The words that `word` is, as one bit set.
    std::uint64_t equal_to(std::string_view word) const {
        if (word.size() < 2 || word[0] < 'a' || word[0] > 'z')
            return 0;
        for (const auto &entry : by_letter_[index(word[0])])
            if (entry.word == word)
                return entry.bit;
        return 0;
    }
    // The words that `line` begins with.
    std::uint64_t starting(std::string_view line) const {
        if (line.empty() || line[0] < 'a' || line[0] > 'z')
            return 0;
        std::uint64_t found = 0;
        for (const auto &entry : by_letter_[index(line[0])])
            if (line.starts_with(entry.word))
                found |= entry.bit;
        return found;
    }

  private:
    struct Entry {
        std::string_view word;
        std::uint64_t bit;
    };
    static std::size_t index(char letter) { return static_cast<std::size_t>(letter - 'a'); }
    std::array<std::vector<Entry>, 26> by_letter_;
    unsigned count_ = 0;
};

// What one pass over the folded command found.
struct Seen {
    std::uint64_t words = 0;  // whole words
    std::uint64_t starts = 0; // start words
};

// One group of a row's whole-word test: any single word, or all words of one alternative.
struct WordGroup {
    std::uint64_t any = 0;
    std::vector<std::uint64_t> all;
    bool in(std::uint64_t seen) const {
        return (seen & any) != 0 || std::ranges::any_of(all, [seen](auto set) { return (seen & set) == set; });
    }
};

// A row ready to be tried: its words as bits, its texts as searchers, its pattern compiled.
struct ReadyRow {
    const RouteRow *row = nullptr;
    std::uint64_t starts = 0;
    std::vector<WordGroup> words;
    std::vector<PlainText> holds;
    std::unique_ptr<Regex> pattern;
    std::vector<std::string_view> unless;

    bool may_match(const Seen &seen, std::string_view test) const {
        return std::ranges::all_of(words, [&](const auto &group) { return group.in(seen.words); }) &&
               (row->starts.empty() || (seen.starts & starts) != 0) &&
               (holds.empty() || std::ranges::any_of(holds, [test](const auto &h) { return h.in(test); }));
    }
};

struct ReadyTable {
    WordBits whole_words, start_words;
    std::vector<ReadyRow> rows;

    ReadyTable() {
        for (const auto &row : route_rows()) {
            ReadyRow ready;
            ready.row = &row;
            for (auto word : split(row.starts, '|'))
                ready.starts |= start_words.bit(word);
            for (auto group : row.words) {
                if (group.empty())
                    continue;
                WordGroup bits;
                for (auto alternative : split(group, '|')) {
                    std::uint64_t all = 0;
                    for (auto word : split(alternative, ' '))
                        all |= whole_words.bit(word);
                    if (alternative.find(' ') == std::string_view::npos)
                        bits.any |= all;
                    else
                        bits.all.push_back(all);
                }
                ready.words.push_back(std::move(bits));
            }
            for (auto text : split(row.holds, '|'))
                ready.holds.emplace_back(text);
            if (!row.pattern.empty()) {
                auto flags = row.match == RouteMatch::Start ? RegexFlags::CaseInsensitive : RegexFlags::None;
                if (row.whole_text)
                    flags = flags | RegexFlags::DotAll;
                ready.pattern = std::make_unique<Regex>(row.pattern, flags);
            }
            ready.unless = split(row.unless, '|');
            rows.push_back(std::move(ready));
        }
    }

    // A byte outside ASCII ends a word here: the word test may then let through a line that the
    // pattern refuses, never the other way round. A start row matches the typed command without
    // regard to case; every character that matches an ASCII letter that way folds to that
    // letter, so the folded text starts with (or holds) the same ASCII word.
    Seen seen(std::string_view test) const {
        Seen seen{0, start_words.starting(test)};
        for (std::size_t i = 0; i < test.size();) {
            while (i < test.size() && !is_word_byte(test[i]))
                ++i;
            const auto start = i;
            while (i < test.size() && is_word_byte(test[i]))
                ++i;
            seen.words |= whole_words.equal_to(test.substr(start, i - start));
        }
        return seen;
    }
};

RouteDecision decision(Route route, std::string reply = {}) {
    RouteDecision d;
    d.route = route;
    d.reply = std::move(reply);
    return d;
}

std::string trimmed(std::string_view s) {
    return std::string(text::trim(s));
}

// The decision of `ready` for a command its pattern took, or nothing when the row refuses it.
std::optional<RouteDecision> take(const ReadyRow &ready, const text::Match &m) {
    auto d = decision(ready.row->route);
    switch (ready.row->values) {
    case RouteValues::Unused:
        break;
    case RouteValues::AsTyped:
        d.first = m[1];
        d.second = m[2];
        break;
    case RouteValues::FirstTrimmed:
        d.first = trimmed(m[1]);
        d.second = m[2];
        break;
    case RouteValues::SecondTrimmed:
        d.first = m[1];
        d.second = trimmed(m[2]);
        break;
    case RouteValues::Minutes:
        d.minutes = text::whole_number_text(m[1]);
        break;
    }
    if (!ready.unless.empty() && std::ranges::find(ready.unless, text::fold(text::trim(m[1]))) != ready.unless.end())
        return std::nullopt;
    return d;
}

} // namespace

RouteDecision decide_route(std::string_view test, std::string_view typed) {
    if (test.empty())
        return decision(Route::Empty);
    static const ReadyTable table;
    // Taken after the social rows, which answer most short lines without it.
    std::optional<Seen> seen;
    for (const auto &ready : table.rows) {
        const auto &row = *ready.row;
        if (row.match == RouteMatch::Reply) {
            if (auto reply = row.reply(test))
                return decision(row.route, std::move(*reply));
            continue;
        }
        if (!seen)
            seen = table.seen(test);
        if (!ready.may_match(*seen, test))
            continue;
        if (row.match == RouteMatch::Search && row.values == RouteValues::Unused) {
            if (ready.pattern->contains_match(test))
                return decision(row.route);
            continue;
        }
        const auto m = row.match == RouteMatch::Start ? ready.pattern->match_start(typed) : ready.pattern->search(test);
        if (!m)
            continue;
        if (auto d = take(ready, *m))
            return std::move(*d);
    }
    return RouteDecision{};
}

} // namespace orva
