#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct pcre2_real_code_8;
struct pcre2_real_match_context_8;

namespace orva::text {

enum class RegexFlags : unsigned {
    None = 0,
    CaseInsensitive = 1u << 0,
    Multiline = 1u << 1, // ^ and $ at every line
    DotAll = 1u << 2,
};
constexpr RegexFlags operator|(RegexFlags a, RegexFlags b) {
    return static_cast<RegexFlags>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool has_flag(RegexFlags set, RegexFlags flag) {
    return (static_cast<unsigned>(set) & static_cast<unsigned>(flag)) != 0;
}

// One match: group 0 is the whole match. Views point into the subject the caller passed.
class Match {
  public:
    std::size_t size() const { return groups_.size(); }
    bool matched(std::size_t group) const { return group < groups_.size() && groups_[group].has_value(); }
    // The group's text, or empty when it did not take part.
    std::string_view operator[](std::size_t group) const;
    std::optional<std::string_view> group(std::size_t group) const;
    std::size_t start(std::size_t group = 0) const; // byte offset in the subject
    std::size_t end(std::size_t group = 0) const;

  private:
    friend class Regex;
    std::string_view subject_;
    std::vector<std::optional<std::pair<std::size_t, std::size_t>>> groups_;
};

// A PCRE2 pattern compiled and JIT-compiled once, matched on UTF-8 with Unicode \w \d \s \b.
// Matching is bounded by match and depth limits; an input that hits a limit, or that is not
// valid UTF-8, simply does not match. Objects are immutable after construction and safe to
// share between threads; declare them `static const` where they are used.
class Regex {
  public:
    explicit Regex(std::string_view pattern, RegexFlags flags = RegexFlags::None);
    ~Regex();
    Regex(const Regex &) = delete;
    Regex &operator=(const Regex &) = delete;

    // First match at or after byte offset `from`.
    std::optional<Match> search(std::string_view subject, std::size_t from = 0) const;
    // A match that begins at the subject's first character (it need not reach the end).
    std::optional<Match> match_start(std::string_view subject) const;
    // A match that covers the whole subject.
    std::optional<Match> full_match(std::string_view subject) const;
    bool contains_match(std::string_view subject) const { return search(subject).has_value(); }

    // Every non-overlapping match, in order.
    std::vector<Match> find_all(std::string_view subject) const;
    // Replaces every match by what `replacer` returns for it.
    std::string replace_all(std::string_view subject, const std::function<std::string(const Match &)> &replacer) const;
    // Replaces every match by `replacement` taken literally.
    std::string replace_all(std::string_view subject, std::string_view replacement) const;
    // The pieces between matches (like Python's re.split without groups).
    std::vector<std::string_view> split(std::string_view subject) const;

    std::string_view pattern() const { return pattern_; }

  private:
    enum class Anchor { None, Start, Full };
    std::optional<Match> run(std::string_view subject, std::size_t from, Anchor anchor, bool checked) const;
    // Every non-overlapping match, in order, handed to `visit` as it is found.
    void each_match(std::string_view subject, const std::function<void(const Match &)> &visit) const;

    std::string pattern_;
    pcre2_real_code_8 *code_ = nullptr;
    pcre2_real_code_8 *start_code_ = nullptr;
    pcre2_real_code_8 *full_code_ = nullptr;
    pcre2_real_match_context_8 *context_ = nullptr;
};

} // namespace orva::text
