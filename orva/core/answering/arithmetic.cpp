#include "orva/core/answering/arithmetic.hpp"

#include <array>
#include <utility>

#include "orva/core/answering/arithmetic_expression.hpp"
#include "orva/text/regex.hpp"
#include "orva/text/utf8.hpp"

namespace orva {
namespace {

constexpr std::size_t MAX_EXPRESSION_CHARS = 80;

// Operator words in the order they are replaced: the longer phrases come first, so that
// "dibahagi dengan" becomes one "/" instead of leaving "di" and "dengan" around one.
constexpr std::array<std::pair<std::string_view, std::string_view>, 11> OPERATOR_WORDS{{
    {"dibahagi dengan", "/"},
    {"divided by", "/"},
    {"darab", "*"},
    {"kali", "*"},
    {"times", "*"},
    {"bahagi", "/"},
    {"tambah", "+"},
    {"campur", "+"},
    {"plus", "+"},
    {"tolak", "-"},
    {"minus", "-"},
}};

const text::Regex &trigger() {
    static const text::Regex re(
        R"((?:\d\s*[+*/^()-]\s*\d|\b(?:tambah|campur|tolak|darab|kali|bahagi|plus|minus|times|divided by)\b))");
    return re;
}

// Every occurrence, left to right, in one pass: a long question full of operator words costs
// no more than a short one per character.
void replace_every(std::string &text, std::string_view word, std::string_view symbol) {
    std::string out;
    std::size_t from = 0;
    for (auto at = text.find(word); at != std::string::npos; at = text.find(word, from)) {
        out.append(text, from, at - from);
        out += symbol;
        from = at + word.size();
    }
    if (from == 0)
        return;
    out.append(text, from);
    text = std::move(out);
}

bool kept(char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == '(' || c == ')' || c == '+' || c == '*' || c == '/' || c == '-';
}

} // namespace

std::optional<std::string> solve_arithmetic(std::string_view question) {
    std::string folded = text::fold(question);
    std::erase(folded, ','); // thousands separators
    if (!trigger().contains_match(folded))
        return std::nullopt;
    for (const auto &[word, symbol] : OPERATOR_WORDS)
        replace_every(folded, word, symbol);
    replace_every(folded, "^", "**");

    std::string expression;
    for (char c : folded) {
        if (kept(c))
            expression += c;
    }
    if (expression.empty() || expression.size() > MAX_EXPRESSION_CHARS)
        return std::nullopt;

    const auto parsed = arithmetic::Expression::parse(expression);
    if (!parsed)
        return std::nullopt;
    const auto value = arithmetic::evaluate(*parsed);
    if (!value)
        return std::nullopt;
    const auto formatted = arithmetic::format_answer(*value);
    if (!formatted)
        return std::nullopt;
    return "Jawapannya ialah " + *formatted + ".";
}

} // namespace orva
