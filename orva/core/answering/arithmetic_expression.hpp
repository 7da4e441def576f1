#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "orva/core/answering/arithmetic_number.hpp"

namespace orva::arithmetic {

// A parsed arithmetic expression over the characters 0-9 . ( ) + - * / with "**" for powers.
// The grammar, lowest precedence first:
//   sum     = term { ("+" | "-") term }          left-associative
//   term    = factor { ("*" | "/") factor }      left-associative
//   factor  = "+" factor | "-" factor | power
//   power   = primary [ "**" factor ]            right-associative; "-2**2" is -4, "2**-1" is 0.5
//   primary = number | "(" sum ")"
//   number  = digits | digits "." [digits] | "." digits
// A multi-digit integer may not start with "0" unless all its digits are "0"; decimals may.
class Expression {
  public:
    // Absent for anything outside the grammar ("2(3)", "1.5.2", "//", "***", "007", "()").
    static std::optional<Expression> parse(std::string_view text);

    enum class Kind { Literal, Plus, Minus, Add, Subtract, Multiply, Divide, Power };
    struct Node {
        Kind kind = Kind::Literal;
        Number value;   // Literal only
        int left = -1;  // operand of a sign; left operand of a binary operator
        int right = -1; // right operand of a binary operator
    };

    const std::vector<Node> &nodes() const { return nodes_; }
    int root() const { return root_; }

  private:
    friend class Parser;
    std::vector<Node> nodes_;
    int root_ = -1;
};

// Walks the tree. Absent on any arithmetic failure or once a value leaves the working bound.
std::optional<Number> evaluate(const Expression &expression);

} // namespace orva::arithmetic
