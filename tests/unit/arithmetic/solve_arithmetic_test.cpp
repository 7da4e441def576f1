/*
 * Feeds whole user sentences to solve_arithmetic and compares the complete reply, or its absence.
 * A sentence passes several gates: operator words become symbols, other text is filtered out, a
 * trigger pattern must be present, the length limit must hold, and the remainder must parse,
 * evaluate and be printable. An absent reply can come from any of these gates, so many rows carry
 * an extra "+ 0" or "1 +" that satisfies the trigger and leaves a later gate to decide.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "orva/core/answering/arithmetic.hpp"

namespace {

struct Case {
    const char *question;
    std::optional<std::string> value; // the number in "Jawapannya ialah {value}."; absent: no reply
};

// gtest finds this by argument-dependent lookup and uses it to print a parameter; without it a
// failing row would be shown as raw bytes.
std::ostream &operator<<(std::ostream &out, const Case &c) {
    return out << c.question;
}

class SolveArithmetic : public testing::TestWithParam<Case> {};

TEST_P(SolveArithmetic, RepliesWithTheValueOrNothing) {
    const auto &c = GetParam();
    const auto reply = orva::solve_arithmetic(c.question);
    // Dereferencing the reply in the else branch is fine: gtest evaluates the streamed message
    // only when the comparison fails, and it fails only when there is a reply.
    if (c.value)
        EXPECT_EQ(reply, "Jawapannya ialah " + *c.value + ".");
    else
        EXPECT_EQ(reply, std::nullopt) << *reply;
}

// A number of 101 digits. The Formatting rows print it in full, while 10^101, one digit longer,
// gets no reply.
const std::string TEN_TO_100 = "1" + std::string(100, '0');

// Operator words match in any letter case, and the usual precedence holds after translation: "20
// tolak 5 kali 2" is 20-5*2 = 10. The phrase "dibahagi dengan" is still understood once another
// operator sets off the trigger, so adding "tambah 1" gives 10/4+1 = 3.5.
INSTANTIATE_TEST_SUITE_P(OperatorWords, SolveArithmetic,
                         testing::Values(Case{"berapa 12 tambah 30?", "42"}, Case{"berapa 7 DARAB 6", "42"},
                                         Case{"10 bahagi 4", "2.5"},
                                         // "dibahagi" is not the whole word "bahagi": no trigger
                                         Case{"10 dibahagi dengan 4", std::nullopt},
                                         Case{"10 dibahagi dengan 4 tambah 1", "3.5"},
                                         Case{"9 divided by 2 minus 1", "3.5"}, Case{"3 times 4 plus 1", "13"},
                                         Case{"20 tolak 5 kali 2", "10"}, Case{"5 campur 5", "10"}));

// The caret is power and groups from the right. Results that are not real or not finite, such as
// (-8)^(1/3) and 0^-1, get no reply. Huge exponents are fine on bases 1 and -1, where only parity
// matters: 99999999999999999 is odd, hence -1. But 9^9^9 is 9^387420489, a number of over 369
// million digits, so the size has to be judged before computing.
INSTANTIATE_TEST_SUITE_P(Powers, SolveArithmetic,
                         testing::Values(Case{"2^10", "1024"}, Case{"2^3^2", "512"}, Case{"-2^2", "-4"},
                                         Case{"2^0.5", "1.414213562"}, Case{"1 + 2^-1", "1.5"}, Case{"0^0", "1"},
                                         Case{"(-8)^2.0 + 0", "64"}, Case{"(-8)^(1/3)", std::nullopt},
                                         Case{"1 + 0^-1", std::nullopt}, Case{"1^999999999999999999", "1"},
                                         Case{"(-1)^99999999999999999 + 0", "-1"},
                                         // Refused before it is expanded.
                                         Case{"9^9^9", std::nullopt}, Case{"99999999999^99999999999", std::nullopt},
                                         Case{"2.5^99999", std::nullopt}));

// Fractions show ten significant digits without trailing zeros, which turns 0.30000000000000004
// into 0.3, and switch to an exponent when very small or large. Negative zero loses its sign. The
// digit limit applies to the final value only, so 10^101 - 10^101 still answers 0. In the last row
// the products overflow a double, so there is no reply although the difference would be zero on
// paper.
INSTANTIATE_TEST_SUITE_P(
    Formatting, SolveArithmetic,
    testing::Values(Case{"1/3", "0.3333333333"}, Case{"6/3", "2"}, Case{"0.1 + 0.2", "0.3"},
                    Case{"0.00001/3", "3.333333333e-06"}, Case{"123456789012 / 1.5", "82304526008"},
                    Case{"123456789 / 7", "17636684.14"}, Case{"10^15 / 7", "1.428571429e+14"}, Case{"-0.0 * 1", "0"},
                    // A whole double prints its exact digits.
                    Case{"10.0^22", "10000000000000000000000"},
                    Case{"10.0^100", "10000000000000000159028911097599180468360808563945281389781327557747838772170381"
                                     "060813469985856815104"},
                    Case{"10^100", TEN_TO_100}, Case{"-10^100", "-" + TEN_TO_100},
                    Case{"10^100+1", "1" + std::string(99, '0') + "1"}, Case{"10^101", std::nullopt},
                    Case{"10^101 - 10^101", "0"}, Case{"10.0^300*10.0^300-10.0^300*10.0^300", std::nullopt}));

// Filtering joins what it leaves, so "1 2 + 3" is read as 12+3 = 15 and "1,000" as 1000. Rows such
// as "2024-01-01" do meet the trigger through "4-0" and are then turned down by the grammar,
// because "01" is not a number.
INSTANTIATE_TEST_SUITE_P(
    FilterAndGrammar, SolveArithmetic,
    testing::Values(Case{"1,000 + 1", "1001"}, Case{"1 2 + 3", "15"}, Case{"--3 + 1", "4"}, Case{"00 + 1", "1"},
                    Case{"00.5 + 1", "1.5"}, Case{".5 + 5.", "5.5"}, Case{"5/0", std::nullopt},
                    Case{"5.0/0.0", std::nullopt}, Case{"2(3)", std::nullopt}, Case{"(2)(3) 4+1", std::nullopt},
                    Case{"007 + 1", std::nullopt}, Case{"2024-01-01", std::nullopt}, Case{"1.5.2 + 1", std::nullopt},
                    Case{"1+2***3", std::nullopt}, Case{"1 + 6//3", std::nullopt}, Case{"1 + 2 +", std::nullopt},
                    Case{"1 + 2 ... 3", std::nullopt},
                    // The trigger needs a digit, one operator character and a digit in a row.
                    Case{"2*(3)", std::nullopt}, Case{"2 ** 3", std::nullopt}, Case{"2^-1", std::nullopt},
                    Case{"apa khabar", std::nullopt}, Case{"pukul 10", std::nullopt}));

// Filtered expressions of exactly 80 and 81 characters.
std::string ones_sum(std::size_t chars) {
    // Sums of ones have odd lengths: 1, 3, 5 and so on. For 80 the loop stops at 79 characters,
    // which is 40 ones, and the added "0" fills the gap, giving 39 + 10 = 49. For 81 the loop
    // lands exactly and nothing is added.
    std::string expression;
    while (expression.size() + 2 <= chars)
        expression += expression.empty() ? "1" : "+1";
    if (expression.size() < chars)
        expression += "0"; // the last "1" becomes "10"
    return expression;
}

TEST(SolveArithmeticLength, EightyCharactersAreEvaluatedAndEightyOneAreNot) {
    const auto eighty = ones_sum(80);
    const auto eighty_one = ones_sum(81);
    ASSERT_EQ(eighty.size(), 80u);
    ASSERT_EQ(eighty_one.size(), 81u);
    EXPECT_EQ(orva::solve_arithmetic(eighty), "Jawapannya ialah 49.");
    EXPECT_EQ(orva::solve_arithmetic(eighty_one), std::nullopt);
    // Letters and spaces do not count: only the filtered expression does.
    EXPECT_EQ(orva::solve_arithmetic("berapakah jumlah  " + eighty + " ya?"), "Jawapannya ialah 49.");
}

TEST(SolveArithmeticInput, BytesThatAreNotUtf8AreNoArithmetic) {
    EXPECT_EQ(orva::solve_arithmetic("1+2 \xff\xfe"), "Jawapannya ialah 3.");
    // The explicit length 6 keeps the NUL and what follows it; built from the bare literal, the
    // string would end at "1+2" and the answer would be 3.
    EXPECT_EQ(orva::solve_arithmetic(std::string("1+2\0 4", 6)), "Jawapannya ialah 25."); // "1+24"
    EXPECT_EQ(orva::solve_arithmetic(""), std::nullopt);
}

} // namespace
