#define PCRE2_CODE_UNIT_WIDTH 8
#include "orva/text/regex.hpp"

#include <pcre2.h>

#include "orva/text/utf8.hpp"

#include <cstring>
#include <stdexcept>

namespace orva::text {
namespace {

// Bounds that keep any input from making a match run away.
constexpr uint32_t MATCH_LIMIT = 2'000'000;
constexpr uint32_t DEPTH_LIMIT = 20'000;
constexpr PCRE2_SIZE JIT_STACK_MAX = 1024 * 1024;

pcre2_jit_stack *thread_jit_stack(void *) {
    struct Holder {
        pcre2_jit_stack *stack = pcre2_jit_stack_create(32 * 1024, JIT_STACK_MAX, nullptr);
        ~Holder() { pcre2_jit_stack_free(stack); }
    };
    thread_local Holder holder;
    return holder.stack;
}

pcre2_code *compile(std::string_view pattern, RegexFlags flags, uint32_t options) {
    options |= PCRE2_UTF | PCRE2_UCP;
    if (has_flag(flags, RegexFlags::CaseInsensitive))
        options |= PCRE2_CASELESS;
    if (has_flag(flags, RegexFlags::Multiline))
        options |= PCRE2_MULTILINE;
    if (has_flag(flags, RegexFlags::DotAll))
        options |= PCRE2_DOTALL;
    int error = 0;
    PCRE2_SIZE offset = 0;
    auto *code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options, &error, &offset, nullptr);
    if (!code) {
        PCRE2_UCHAR buffer[256];
        pcre2_get_error_message(error, buffer, sizeof buffer);
        throw std::logic_error("bad pattern '" + std::string(pattern) + "': " + reinterpret_cast<char *>(buffer));
    }
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE); // falls back to the interpreter where JIT is missing
    return code;
}

// Enough pairs for every pattern here; a larger one gets match data of its own.
constexpr uint32_t SCRATCH_PAIRS = 32;

// Each thread reuses one match data block, so a match costs no allocation.
pcre2_match_data *thread_match_data() {
    struct Holder {
        pcre2_match_data *data = pcre2_match_data_create(SCRATCH_PAIRS, nullptr);
        ~Holder() { pcre2_match_data_free(data); }
    };
    thread_local Holder holder;
    return holder.data;
}

// ASCII text is valid UTF-8; testing that eight bytes at a time is cheaper than PCRE2's check.
bool all_ascii(std::string_view s) {
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, s.data() + i, 8);
        if (word & 0x8080808080808080ull)
            return false;
    }
    for (; i < s.size(); ++i)
        if (static_cast<unsigned char>(s[i]) >= 0x80)
            return false;
    return true;
}

} // namespace

std::string_view Match::operator[](std::size_t g) const {
    return group(g).value_or(std::string_view{});
}

std::optional<std::string_view> Match::group(std::size_t g) const {
    if (!matched(g))
        return std::nullopt;
    const auto [s, e] = *groups_[g];
    return subject_.substr(s, e - s);
}

std::size_t Match::start(std::size_t g) const {
    return matched(g) ? groups_[g]->first : std::string_view::npos;
}
std::size_t Match::end(std::size_t g) const {
    return matched(g) ? groups_[g]->second : std::string_view::npos;
}

Regex::Regex(std::string_view pattern, RegexFlags flags) : pattern_(pattern) {
    // Anchoring is compiled in, not asked for at match time, so that the JIT serves all three.
    code_ = compile(pattern, flags, 0);
    start_code_ = compile(pattern, flags, PCRE2_ANCHORED);
    full_code_ = compile(pattern, flags, PCRE2_ANCHORED | PCRE2_ENDANCHORED);
    context_ = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(context_, MATCH_LIMIT);
    pcre2_set_depth_limit(context_, DEPTH_LIMIT);
    pcre2_jit_stack_assign(context_, thread_jit_stack, nullptr);
}

Regex::~Regex() {
    pcre2_match_context_free(context_);
    pcre2_code_free(code_);
    pcre2_code_free(start_code_);
    pcre2_code_free(full_code_);
}

std::optional<Match> Regex::run(std::string_view subject, std::size_t from, Anchor anchor, bool checked) const {
    if (from > subject.size())
        return std::nullopt;
    pcre2_code *code = anchor == Anchor::None ? code_ : anchor == Anchor::Start ? start_code_ : full_code_;
    uint32_t groups = 0;
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &groups);
    pcre2_match_data *own = groups + 1 > SCRATCH_PAIRS ? pcre2_match_data_create_from_pattern(code, nullptr) : nullptr;
    pcre2_match_data *data = own ? own : thread_match_data();
    uint32_t options = checked || all_ascii(subject) ? PCRE2_NO_UTF_CHECK : 0;
    const int rc =
        pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), from, options, data, context_);
    std::optional<Match> result;
    if (rc > 0) {
        const PCRE2_SIZE *ovector = pcre2_get_ovector_pointer(data);
        if (anchor == Anchor::None || ovector[0] == from) {
            Match m;
            m.subject_ = subject;
            m.groups_.resize(groups + 1);
            for (uint32_t g = 0; g <= groups && g < static_cast<uint32_t>(rc); ++g) {
                if (ovector[2 * g] != PCRE2_UNSET)
                    m.groups_[g] = std::make_pair(ovector[2 * g], ovector[2 * g + 1]);
            }
            result = std::move(m);
        }
    }
    if (own)
        pcre2_match_data_free(own);
    return result;
}

std::optional<Match> Regex::search(std::string_view subject, std::size_t from) const {
    return run(subject, from, Anchor::None, false);
}

std::optional<Match> Regex::match_start(std::string_view subject) const {
    return run(subject, 0, Anchor::Start, false);
}

std::optional<Match> Regex::full_match(std::string_view subject) const {
    return run(subject, 0, Anchor::Full, false);
}

void Regex::each_match(std::string_view subject, const std::function<void(const Match &)> &visit) const {
    if (!is_valid_utf8(subject))
        return;
    std::size_t from = 0;
    while (from <= subject.size()) {
        auto m = run(subject, from, Anchor::None, true);
        if (!m)
            break;
        std::size_t next = m->end();
        const bool empty = m->end() == m->start();
        if (empty && next < subject.size()) {
            // An empty match: step over one whole code point so the next search moves on.
            ++next;
            while (next < subject.size() && (static_cast<unsigned char>(subject[next]) & 0xC0) == 0x80)
                ++next;
        }
        visit(*m);
        if (empty && m->end() >= subject.size())
            break;
        from = next;
    }
}

std::vector<Match> Regex::find_all(std::string_view subject) const {
    std::vector<Match> out;
    each_match(subject, [&](const Match &m) { out.push_back(m); });
    return out;
}

// Matches are visited as they are found rather than collected first, so that a text with
// hundreds of thousands of matches costs no more memory than its result.
std::string Regex::replace_all(std::string_view subject,
                               const std::function<std::string(const Match &)> &replacer) const {
    std::string out;
    out.reserve(subject.size());
    std::size_t last = 0;
    each_match(subject, [&](const Match &m) {
        if (m.start() < last)
            return;
        out.append(subject.substr(last, m.start() - last));
        out += replacer(m);
        last = m.end();
    });
    out.append(subject.substr(last));
    return out;
}

std::string Regex::replace_all(std::string_view subject, std::string_view replacement) const {
    return replace_all(subject, [&](const Match &) { return std::string(replacement); });
}

std::vector<std::string_view> Regex::split(std::string_view subject) const {
    std::vector<std::string_view> pieces;
    std::size_t last = 0;
    for (const auto &m : find_all(subject)) {
        if (m.end() == m.start())
            continue;
        pieces.push_back(subject.substr(last, m.start() - last));
        last = m.end();
    }
    pieces.push_back(subject.substr(last));
    return pieces;
}

} // namespace orva::text
