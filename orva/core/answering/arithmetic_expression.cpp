/*
 * Turns expression text into a tree and computes its value. The parser's rule functions share one
 * cursor and one growing node list; each returns the index of the node it built, or absent, which
 * ends the whole parse. Nodes refer to each other by index, so the list may move in memory as it
 * grows. Evaluation then walks from the root down, and a failure in any operand it reaches makes
 * the whole result absent.
 */
#include "orva/core/answering/arithmetic_expression.hpp"

#include <charconv>
#include <string>
#include <system_error>

namespace orva::arithmetic {

// Recursive descent, one function per rule. The input is at most 80 characters, so the depth
// of recursion stays small.
class Parser {
  public:
    explicit Parser(std::string_view text) : text_(text) {}

    // Good for one call only, since it moves the finished expression out of the parser. Leftover
    // text is an error: for "2(3)" the sum ends after "2" with the cursor at 1 of 4.
    std::optional<Expression> run() {
        const auto root = sum();
        if (!root || pos_ != text_.size())
            return std::nullopt;
        expression_.root_ = *root;
        return std::move(expression_);
    }

  private:
    using Kind = Expression::Kind;

    bool at(char c) const { return pos_ < text_.size() && text_[pos_] == c; }
    bool at_power() const { return at('*') && pos_ + 1 < text_.size() && text_[pos_ + 1] == '*'; }
    bool at_digit() const { return pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9'; }

    // Operands are added before their operator, so a child's index is always lower than its
    // parent's and the tree cannot contain a loop.
    int add(Kind kind, int left, int right = -1, Number value = Integer(0)) {
        expression_.nodes_.push_back({kind, std::move(value), left, right});
        return static_cast<int>(expression_.nodes_.size()) - 1;
    }

    // Each pass wraps the result so far as the new left operand: "8-3-2" becomes (8-3)-2, which is
    // 3, not 8-(3-2), which is 7.
    std::optional<int> sum() {
        auto left = term();
        while (left && (at('+') || at('-'))) {
            const auto kind = at('+') ? Kind::Add : Kind::Subtract;
            ++pos_;
            const auto right = term();
            if (!right)
                return std::nullopt;
            left = add(kind, *left, *right);
        }
        return left;
    }

    // Both operands are factors, so a sign may follow the operator: "2*-3" is -6.
    std::optional<int> term() {
        auto left = factor();
        // A "**" here can only be a stray power operator ("2***3"): it ends the term and the
        // leftover text fails the parse.
        while (left && ((at('*') && !at_power()) || at('/'))) {
            const auto kind = at('*') ? Kind::Multiply : Kind::Divide;
            ++pos_;
            const auto right = factor();
            if (!right)
                return std::nullopt;
            left = add(kind, *left, *right);
        }
        return left;
    }

    // The sign is consumed first and wraps whatever follows, so in "-2**2" the power is built
    // first and then negated. Signs may repeat, with one level of recursion for each.
    std::optional<int> factor() {
        if (at('+') || at('-')) {
            const auto kind = at('+') ? Kind::Plus : Kind::Minus;
            ++pos_;
            const auto operand = factor();
            if (!operand)
                return std::nullopt;
            return add(kind, *operand);
        }
        return power();
    }

    // Reading the exponent as a factor admits a sign and makes chains group to the right:
    // "2**3**2" is 2**9, which is 512.
    std::optional<int> power() {
        const auto base = primary();
        if (!base || !at_power())
            return base;
        pos_ += 2;
        const auto exponent = factor();
        if (!exponent)
            return std::nullopt;
        return add(Kind::Power, *base, *exponent);
    }

    // Parentheses leave no node of their own; the index of the inner sum already carries the
    // grouping.
    std::optional<int> primary() {
        if (!at('('))
            return number();
        ++pos_;
        const auto inner = sum();
        if (!inner || !at(')'))
            return std::nullopt;
        ++pos_;
        return inner;
    }

    // Without a dot the literal is an exact integer, with one it is a double, so "2" and "2." take
    // different paths in the arithmetic. A second dot is left unread and fails the parse in run.
    std::optional<int> number() {
        const auto start = pos_;
        while (at_digit())
            ++pos_;
        const auto integer_digits = pos_ - start;
        if (!at('.')) {
            if (integer_digits == 0)
                return std::nullopt;
            const auto digits = text_.substr(start, integer_digits);
            // Must come before the leading-zero test, which would otherwise refuse "0" itself.
            // Boost reads a digit string with a leading zero as octal, so none may reach the
            // Integer constructor below.
            const bool all_zero = digits.find_first_not_of('0') == std::string_view::npos;
            if (all_zero)
                return add(Kind::Literal, -1, -1, Integer(0));
            if (digits.front() == '0')
                return std::nullopt; // "007": no octal-looking integers
            return add(Kind::Literal, -1, -1, Integer(std::string(digits)));
        }
        ++pos_;
        while (at_digit())
            ++pos_;
        // The length includes the dot: ".5" has length 2 and passes, and "5." passes because it
        // has an integer digit.
        if (integer_digits == 0 && pos_ - start == 1)
            return std::nullopt; // a lone "."
        double value = 0.0;
        const auto *first = text_.data() + start;
        const auto *last = text_.data() + pos_;
        const auto result = std::from_chars(first, last, value);
        if (result.ec != std::errc() || result.ptr != last)
            return std::nullopt;
        return add(Kind::Literal, -1, -1, value);
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    Expression expression_;
};

std::optional<Expression> Expression::parse(std::string_view text) {
    return Parser(text).run();
}

namespace {

// Operands are computed before their operator, the left one first.
std::optional<Number> evaluate_node(const std::vector<Expression::Node> &nodes, int index) {
    using Kind = Expression::Kind;
    const auto &node = nodes[static_cast<std::size_t>(index)];
    if (node.kind == Kind::Literal)
        return node.value;
    const auto left = evaluate_node(nodes, node.left);
    if (!left)
        return std::nullopt;
    // Signs must be handled before the right operand is read: their right index is -1, which would
    // index far outside the vector.
    if (node.kind == Kind::Plus)
        return left;
    if (node.kind == Kind::Minus)
        return negate(*left);
    const auto right = evaluate_node(nodes, node.right);
    if (!right)
        return std::nullopt;
    switch (node.kind) {
    case Kind::Add:
        return add(*left, *right);
    case Kind::Subtract:
        return subtract(*left, *right);
    case Kind::Multiply:
        return multiply(*left, *right);
    case Kind::Divide:
        return divide(*left, *right);
    case Kind::Power:
        return power(*left, *right);
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<Number> evaluate(const Expression &expression) {
    // A default-constructed Expression has root -1 and no nodes.
    if (expression.root() < 0)
        return std::nullopt;
    return evaluate_node(expression.nodes(), expression.root());
}

} // namespace orva::arithmetic
