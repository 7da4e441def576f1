/*
 * Checks arithmetic at three depths: which strings the parser accepts, what parsed expressions
 * evaluate to, and how big integers become doubles. Text goes through Expression::parse, then
 * evaluate, and the result is a variant holding either an exact Integer or a double, which
 * to_double flattens for comparison. The last tests skip the parser and call to_double and divide
 * on hand-built integers, because rounding there must be right to the last bit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "orva/core/answering/arithmetic_expression.hpp"

namespace {

using orva::arithmetic::Expression;
using orva::arithmetic::Integer;

struct Grammar {
    const char *expression;
    bool accepted;
};

class ExpressionGrammar : public testing::TestWithParam<Grammar> {};

TEST_P(ExpressionGrammar, AcceptsExactlyTheSmallGrammar) {
    EXPECT_EQ(Expression::parse(GetParam().expression).has_value(), GetParam().accepted) << GetParam().expression;
}

// Leading zeros fail only on a whole number with another digit: "007" is out, while "00" and
// "01.5" are in. Signs may stack and may follow an operator, so "6/-3" and "2**-1" parse, but a
// bracket never implies multiplication, so "2(3)" does not.
INSTANTIATE_TEST_SUITE_P(
    Table, ExpressionGrammar,
    testing::Values(Grammar{"1", true}, Grammar{"00", true}, Grammar{"0", true}, Grammar{"007", false},
                    Grammar{"01.5", true}, Grammar{"5.", true}, Grammar{".5", true}, Grammar{".", false},
                    Grammar{"...", false}, Grammar{"1.5.2", false}, Grammar{"1..2", false}, Grammar{"()", false},
                    Grammar{"(1)", true}, Grammar{"((1))", true}, Grammar{"(1", false}, Grammar{"1)", false},
                    Grammar{"2(3)", false}, Grammar{"(2)(3)", false}, Grammar{"2.(3)", false}, Grammar{"1+", false},
                    Grammar{"+1", true}, Grammar{"--+-1", true}, Grammar{"2**-1", true}, Grammar{"2***3", false},
                    Grammar{"2**", false}, Grammar{"6//3", false}, Grammar{"6/-3", true}, Grammar{"2*-3", true},
                    Grammar{"", false}, Grammar{"*2", false}, Grammar{"1+(2*3)-4/5", true}));

// Precondition: the expression must both parse and evaluate, since each result is dereferenced.
// Integer and double results come back alike as double, so a test that cares about the type has to
// look at the variant itself.
double value_of(const char *expression) {
    const auto parsed = Expression::parse(expression);
    EXPECT_TRUE(parsed) << expression;
    const auto value = orva::arithmetic::evaluate(*parsed);
    EXPECT_TRUE(value) << expression;
    return orva::arithmetic::to_double(*value);
}

TEST(ExpressionEvaluation, PrecedenceAndAssociativity) {
    // Powers group from the right: 2**(3**2) is 2**9 = 512, where grouping from the left would
    // give 64.
    EXPECT_EQ(value_of("2**3**2"), 512);
    // The power binds tighter than the sign, so this is -(2**2).
    EXPECT_EQ(value_of("-2**2"), -4);
    EXPECT_EQ(value_of("(-2)**2"), 4);
    EXPECT_EQ(value_of("2**-1"), 0.5);
    // Subtraction and division group from the left; from the right these two would give 9 and 32.
    EXPECT_EQ(value_of("10-4-3"), 3);
    EXPECT_EQ(value_of("64/4/2"), 8);
    EXPECT_EQ(value_of("2+3*4"), 14);
    EXPECT_EQ(value_of("--3"), 3);
}

TEST(ExpressionEvaluation, IntegersStayExactAndDivisionGivesADouble) {
    const auto exact = orva::arithmetic::evaluate(*Expression::parse("3**100-3**100+1"));
    ASSERT_TRUE(exact);
    // std::get throws when the variant holds a double, so this line checks the type as well as the
    // value.
    EXPECT_EQ(std::get<Integer>(*exact), 1);
    const auto quotient = orva::arithmetic::evaluate(*Expression::parse("6/3"));
    ASSERT_TRUE(quotient);
    // Division yields a double even when the quotient is whole, as 6/3 is.
    EXPECT_TRUE(std::holds_alternative<double>(*quotient));
}

TEST(NumberConversion, IntegersRoundToTheNearestDoubleWithTiesToEven) {
    using orva::arithmetic::to_double;
    // From 2^53 upwards neighbouring doubles are 2 apart, so each odd integer just above it is a
    // tie.
    const Integer two53 = Integer(1) << 53;
    EXPECT_EQ(to_double(Integer(two53 + 1)), 9007199254740992.0); // tie: down to the even mantissa
    EXPECT_EQ(to_double(Integer(two53 + 3)), 9007199254740996.0); // tie: up to the even mantissa
    // The same tie on the negative side: 2^53+5 lies between ...996 and ...998, and ...996 has the
    // even mantissa.
    EXPECT_EQ(to_double(Integer(-(two53 + 5))), -9007199254740996.0);
    EXPECT_EQ(to_double(Integer(boost::multiprecision::pow(Integer(10), 100))), 1e100);
    EXPECT_EQ(to_double(Integer(boost::multiprecision::pow(Integer(10), 300))), 1e300);
}

TEST(NumberConversion, IntegerQuotientsAreRoundedOnce) {
    // Converting 10508965330920255989 to a double first would land one step lower.
    const auto q = orva::arithmetic::divide(Integer("10508965330920255989"), Integer(870));
    ASSERT_TRUE(q);
    EXPECT_EQ(std::get<double>(*q), 1.207927049531064e+16);
    // Proves that the example tells the two methods apart: rounding the numerator first gives a
    // different double.
    EXPECT_NE(1.207927049531064e+16, 10508965330920255989.0 / 870.0);
    const auto tiny = orva::arithmetic::divide(Integer(1), Integer(boost::multiprecision::pow(Integer(10), 300)));
    ASSERT_TRUE(tiny);
    EXPECT_EQ(std::get<double>(*tiny), 1e-300);
}

} // namespace
